// Set up before a press of Calculate; `calcTestAnnounced` turns true once
// the press has been carried out, which for a press before the calculator
// is ready comes after the event. Every press is announced; before the
// calculator is ready nothing else is, and after it a press is carried out
// within its event. Evaluated in the page by each engine's test.
(() => {
    window.calcTestAnnounced = false;
    new MutationObserver((_, observer) => {
        window.calcTestAnnounced = true;
        observer.disconnect();
    }).observe(document.getElementById("Announcer"), { childList: true, characterData: true, subtree: true });
})()
