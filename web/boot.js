"use strict";
// The events the page listens for at its fields and its button, in the
// capture phase (page.js), but for focusin, which the first frame sends as
// it gives Calculate the focus, and which the page needs only once the
// calculator has started.
const PageEvents = Object.freeze(["keydown", "beforeinput", "paste", "compositionstart", "input", "compositionend",
    "change", "click"]);

// The page's own scripts are in it as text the browser does not run, since
// parsing them would hold back the first frame. They run once that frame
// is out, or at the first event before it that they would hear: the window
// hears an event before the document does, where they listen.
{
    let ran = false;
    const run = () => {
        if (ran)
            return;
        ran = true;
        for (const id of ["UnpackerCode", "PageCode"]) {
            const script = document.createElement("script");
            script.text = document.getElementById(id).text;
            document.head.append(script);
        }
    };
    for (const type of PageEvents)
        addEventListener(type, run, true);
    document.addEventListener("DOMContentLoaded", () => requestAnimationFrame(() => setTimeout(run)));
}
