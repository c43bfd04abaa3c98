// Each text of the page, its colour, the colour behind it and the contrast
// ratio between them as WCAG defines it. Evaluated in the page by each
// engine's test.
(() => {
    const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
    const luminance = (colour) => {
        const [r, g, b] = channels(colour).slice(0, 3).map((v) => {
            const c = v / 255;
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const behind = (element) => {
        for (let e = element; e !== null; e = e.parentElement) {
            const colour = getComputedStyle(e).backgroundColor;
            if (channels(colour)[3] !== 0)
                return colour;
        }
        return "rgb(255, 255, 255)";
    };
    const texts = ["Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "StatusBar1",
        "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Button1"];
    return texts.map((id) => {
        const element = document.getElementById(id);
        const text = getComputedStyle(element).color;
        const background = behind(element);
        const [a, b] = [luminance(text), luminance(background)].sort((x, y) => y - x);
        return { id, text, background, ratio: (a + 0.05) / (b + 0.05) };
    });
})()
