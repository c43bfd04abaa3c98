"use strict";
// The page shows the calculator's fields and hands it every user edit and
// every press of Calculate; the calculator, compiled to WebAssembly, decides
// everything else, the fields' length limits included.
//
// Every change of a field's text that the calculator did not write is a
// user edit and reaches the calculator once, whatever made it. Typed text
// goes in whole or not at all; a paste or a drop inserts what the calculator
// keeps of it, and so does an input method's commit. Any other change that
// arrives already made (autofill, an assistive tool) and breaks the limit is
// taken back.

{
    const core = createCalculator();
    const text = core.cwrap("calc_text", "string", ["number"]);
    const status = core.cwrap("calc_status", "string", []);
    const edit = core.cwrap("calc_edit", "string", ["number", "string"]);
    const calculate = core.cwrap("calc_calculate", null, []);
    const fits = core.cwrap("calc_edit_fits", "number", ["number", "string", "string"]);
    const pasted = core.cwrap("calc_pasted", "string", ["number", "string", "string"]);
    const fitted = core.cwrap("calc_fitted", "string", ["number", "string", "string"]);
    const editAnnouncement = core.cwrap("calc_edit_announcement", "string", []);
    const resultAnnouncement = core.cwrap("calc_result_announcement", "string", []);

    const fields = [1, 2, 3, 4, 5].map((n) => document.getElementById(`Edit${n}`));
    const button = document.getElementById("Button1");
    const statusLine = document.getElementById("StatusBar1");
    const announcer = document.getElementById("Announcer");
    // What each field showed before the change being handled.
    const shown = fields.map(() => "");

    // A live region speaks only a change of its text, so a repeated
    // announcement differs from the last by a trailing no-break space.
    let repeat = false;
    function announce(words) {
        if (words === "")
            return;
        repeat = !repeat;
        announcer.textContent = repeat ? `${words}\u00a0` : words;
    }

    // Quick typing is announced once, when the user pauses, as in the
    // window; the calculator keeps what is yet to be announced.
    const announcePauseMs = core.cwrap("calc_announce_pause_ms", "number", [])();
    let pause;

    function setText(input, value, caret) {
        input.value = value;
        const at = Math.max(0, Math.min(caret, value.length));
        input.setSelectionRange(at, at);
    }

    // In the field being edited the caret keeps its distance from the end
    // of the text; elsewhere it keeps its place.
    function showState(editing) {
        fields.forEach((input, i) => {
            const value = text(i);
            if (value !== input.value) {
                const caret = input === editing
                    ? value.length - (input.value.length - input.selectionEnd)
                    : input.selectionStart;
                setText(input, value, caret);
            }
            shown[i] = value;
        });
        statusLine.textContent = status();
    }

    function userEdited(i, undoing) {
        const input = fields[i];
        const typed = input.value;
        if (!undoing && !fits(i, shown[i], typed)) {
            setText(input, shown[i], input.selectionStart);
            return;
        }
        clearTimeout(pause);
        announce(edit(i, typed));
        showState(input);
        pause = setTimeout(() => announce(editAnnouncement()), announcePauseMs);
    }

    // Inserts text in place of the selection as the user's own edit, so that
    // it can be undone, and reaches the calculator through "input".
    function insert(input, inserted) {
        if (inserted !== "" || input.selectionStart !== input.selectionEnd)
            document.execCommand("insertText", false, inserted);
    }

    function withoutSelection(input) {
        return input.value.slice(0, input.selectionStart) + input.value.slice(input.selectionEnd);
    }

    fields.forEach((input, i) => {
        input.addEventListener("beforeinput", (event) => {
            if (event.inputType === "insertText" && event.data !== null && event.cancelable) {
                const after = input.value.slice(0, input.selectionStart) + event.data
                    + input.value.slice(input.selectionEnd);
                if (!fits(i, input.value, after))
                    event.preventDefault();
            } else if (event.inputType === "insertFromDrop") {
                // The browser has put the caret where the text is dropped.
                // An input gets the text as data, other elements as a
                // data transfer.
                const dropped = event.dataTransfer !== null ? event.dataTransfer.getData("text/plain") : event.data;
                event.preventDefault();
                insert(input, pasted(i, dropped ?? "", withoutSelection(input)));
            }
        });
        // The browser would join the clipboard's lines into one. As in the
        // window, a clipboard without text (an image, say) pastes nothing,
        // while an empty text still replaces the selection.
        input.addEventListener("paste", (event) => {
            event.preventDefault();
            if (event.clipboardData.types.includes("text/plain"))
                insert(input, pasted(i, event.clipboardData.getData("text/plain"), withoutSelection(input)));
        });
        input.addEventListener("input", (event) => {
            // An input method's text counts once it is committed. A deletion
            // that left the text as it was deleted nothing, as Backspace at
            // the start of a field, which Chromium may still report: no
            // edit, as in a native edit. (Anything inserted, even the same
            // text again, is one.)
            if (event.isComposing || (event.inputType.startsWith("delete") && input.value === shown[i]))
                return;
            userEdited(i, event.inputType === "historyUndo" || event.inputType === "historyRedo");
        });
        input.addEventListener("compositionend", (event) => {
            const before = shown[i];
            const after = input.value;
            // A composition given up leaves the text as it was: no edit.
            if (event.data === "" && after === before)
                return;
            // The commit, found between what the field kept before and after
            // it, is cut to the room that is left, as a paste is; the caret
            // stays after it.
            const kept = fitted(i, before, after);
            if (kept !== after)
                setText(input, kept, kept.length - (after.length - input.selectionEnd));
            userEdited(i, false);
        });
    });

    button.addEventListener("click", () => {
        clearTimeout(pause);
        const before = status();
        calculate();
        showState(null);
        // The status line is a live region, which speaks a new result; the
        // same result again, or none, is announced.
        const after = status();
        if (after === "" || after === before)
            announce(resultAnnouncement());
    });

    showState(null);
    // Set here rather than by autofocus, which the browser applies only at
    // its next frame, after a quick user or tool may have moved the focus.
    button.focus();
}
