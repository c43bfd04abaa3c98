"use strict";
// The page shows the calculator's fields and hands it every user edit and
// every press of Calculate; the calculator, compiled to WebAssembly, decides
// everything else, the fields' length limits included.
//
// Every change of a field's text that the calculator did not write is a
// user edit and reaches the calculator once, whatever made it, as in the
// window. Typed text goes in whole or not at all; a paste or a drop inserts
// what the calculator keeps of it. Any other change, one that arrives
// already made (an input method's commit, autofill, a password manager, an
// assistive tool, a script), is cut as a paste is. Undo and redo are each
// field's own and return to texts the field held, so they are taken whole.

{
    // The script runs after the first frame, or at the first event before
    // it (boot.js), and finds the page's elements once it needs them.
    const ids = ["Edit1", "Edit2", "Edit3", "Edit4", "Edit5"];
    let fields;
    let statusLine;
    let announcer;

    // The start texts are in the HTML and the calculator's code comes after
    // the form, so the first frame needs no script. The calculator starts
    // once that frame is out, or as soon as an event needs it, whichever
    // comes first, so no edit waits for a frame and none is lost.
    //
    // Where the start has got to is these four, all null or false at first:
    // - compiling: the compiling of its code aside, once begun (after the
    //   first frame, or at a Calculate before it);
    // - compiled: the module that compiling gave;
    // - core: the calculator's exports, once started: by the compiling's
    //   end, or at once by an edit, which compiles the code itself if need be;
    // - calculatePending: a Calculate pressed before the start, carried out
    //   at it.
    let compiling = null;
    let compiled = null;
    let core = null;
    let calculatePending = false;
    // What each field showed before the change being handled.
    const shown = ids.map(() => "");
    // Each field's own undo and redo: the states it returns to.
    const histories = ids.map(() => ({ undo: [], redo: [], typing: false }));
    // The state before the change under way, as the browser announced it;
    // a change from outside comes unannounced.
    const beforeChange = ids.map(() => null);

    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    // The calculator grows its memory as it needs, which leaves a view of
    // it from before empty.
    const memory = () => new Uint8Array(core.memory.buffer);

    // Calls the calculator's C function `name`; texts go with their lengths
    // in bytes, so that a NUL is a character like any other, and a text
    // returned is read whole.
    function call(name, returnsText, ...args) {
        const allocated = [];
        const numbers = [];
        for (const arg of args) {
            // No text at all, as a clipboard without any: a null pointer.
            if (arg === null) {
                numbers.push(0, 0);
                continue;
            }
            if (typeof arg !== "string") {
                numbers.push(arg);
                continue;
            }
            const bytes = encoder.encode(arg);
            const at = core.malloc(Math.max(1, bytes.length));
            allocated.push(at);
            memory().set(bytes, at);
            numbers.push(at, bytes.length);
        }
        const result = core[name](...numbers);
        const returned = !returnsText ? result
            : result === 0 ? null
            : decoder.decode(memory().subarray(result, result + core.calc_returned_length()));
        allocated.forEach((at) => core.free(at));
        return returned;
    }

    const text = (i) => call("calc_text", true, i);
    const status = () => call("calc_status", true);
    const edit = (i, value) => call("calc_edit", true, i, value);
    const fits = (i, before, after) => call("calc_edit_fits", false, i, before, after) !== 0;
    // What a paste of `clipboard` (null when it holds no text) puts in place
    // of the field's selection, or null when it leaves the field as it is.
    const pasted = (i, clipboard) => call("calc_paste", true, i, clipboard, withoutSelection(fields[i]),
        fields[i].selectionStart !== fields[i].selectionEnd ? 1 : 0);
    const kept = (i, before, after, undone) => call("calc_kept", true, i, before, after, undone ? 1 : 0);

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
    let pause;

    function setText(input, value, caret) {
        input.value = value;
        const at = Math.max(0, Math.min(caret, value.length));
        input.setSelectionRange(at, at);
    }

    // In the field being edited the caret keeps its distance from the end
    // of the text; elsewhere it keeps its place. A text the calculator
    // writes ends the field's undo history, as in the window.
    function showState(editing) {
        fields.forEach((input, i) => {
            const value = text(i);
            if (value !== input.value) {
                const caret = input === editing
                    ? value.length - (input.value.length - input.selectionEnd)
                    : input.selectionStart;
                setText(input, value, caret);
                Object.assign(histories[i], { undo: [], redo: [], typing: false });
            }
            shown[i] = value;
        });
        statusLine.textContent = status();
    }

    // The field's state as undo returns to it.
    function snapshot(i, start = fields[i].selectionStart, end = fields[i].selectionEnd) {
        return { value: shown[i], start, end };
    }

    // Hands the calculator the text the field now holds, a user's edit.
    function userEdited(i, undone) {
        const input = fields[i];
        // Whatever the change, it is cut as a paste is if it breaks the limit:
        // what the page's own handling let through already fits, and an undo
        // or redo is taken whole.
        const taken = kept(i, shown[i], input.value, undone);
        if (taken !== input.value)
            setText(input, taken, taken.length - (input.value.length - input.selectionEnd));
        clearTimeout(pause);
        announce(edit(i, input.value));
        showState(input);
        pause = setTimeout(() => {
            pause = undefined;
            announce(call("calc_edit_announcement", true));
        }, call("calc_announce_pause_ms", false));
    }

    // A change of a field's text that no event told of, as by a script that
    // sets a value and says nothing, is that field's edit too, taken before
    // the event that reveals it. The field the event is about has its own
    // change under way.
    function catchUp(except) {
        fields.forEach((input, j) => {
            if (j !== except && input.value !== shown[j])
                userEditedAfter(j, false);
        });
    }

    // Keeps the state before a user's edit for undo. A run of typing is
    // undone at once.
    function record(i, before, typing) {
        const history = histories[i];
        if (!(typing && history.typing))
            history.undo.push(before);
        history.redo = [];
        history.typing = typing;
    }

    // An edit the browser made, from the state it announced or, for a
    // change from outside, from the text as it was with the caret at its end.
    function userEditedAfter(i, typing) {
        record(i, beforeChange[i] ?? snapshot(i, shown[i].length, shown[i].length), typing);
        beforeChange[i] = null;
        userEdited(i, false);
    }

    function undoOrRedo(i, redo) {
        const history = histories[i];
        const [from, to] = redo ? [history.redo, history.undo] : [history.undo, history.redo];
        const state = from.pop();
        history.typing = false;
        if (state === undefined)
            return;
        to.push(snapshot(i));
        fields[i].value = state.value;
        fields[i].setSelectionRange(state.start, state.end);
        userEdited(i, true);
    }

    // Puts a text in place of the selection as the user's own edit, unless
    // there is none to put.
    function insert(i, inserted) {
        if (inserted === null)
            return;
        const input = fields[i];
        const { selectionStart: start, selectionEnd: end } = input;
        record(i, snapshot(i), false);
        setText(input, input.value.slice(0, start) + inserted + input.value.slice(end), start + inserted.length);
        userEdited(i, false);
    }

    function withoutSelection(input) {
        return input.value.slice(0, input.selectionStart) + input.value.slice(input.selectionEnd);
    }

    // The calculator's WebAssembly is in the page gzipped, as base64, which
    // halves what the browser reads before it shows the page.
    function gzippedCode() {
        const text = document.getElementById("CoreCode").textContent;
        return Uint8Array.fromBase64?.(text) ?? Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    }

    // It is unpacked and compiled away from the page's thread once the first
    // frame is out (which work beside it would delay), and the calculator
    // then started. An edit that comes first has it unpacked (gunzip.js)
    // and compiled at once, as does a browser that cannot do it aside.
    function compileAside() {
        compiling ??= Promise.resolve()
            .then(() => {
                const unpacked = new Blob([gzippedCode()]).stream().pipeThrough(new DecompressionStream("gzip"));
                return new Response(unpacked).arrayBuffer();
            })
            .then((code) => WebAssembly.compile(code))
            .then((module) => { compiled = module; }, () => {})
            .then(whenReady(-1, () => {}));
    }

    // Starts the calculator unless its code has yet to come, which it has
    // once the document is parsed; `except` is the field whose change the
    // event under way is about.
    function start(except) {
        if (core !== null)
            return true;
        if (document.readyState === "loading")
            return false;
        fields = ids.map((id) => document.getElementById(id));
        statusLine = document.getElementById("StatusBar1");
        announcer = document.getElementById("Announcer");
        // It asks for nothing but to be told its memory grew, and to stop
        // the page's call should it ever exit.
        const { exports } = new WebAssembly.Instance(compiled ?? new WebAssembly.Module(gunzip(gzippedCode())), {
            env: { emscripten_notify_memory_growth() {} },
            wasi_snapshot_preview1: {
                proc_exit(code) {
                    throw new WebAssembly.RuntimeError(`The calculator exited with ${code}`);
                },
            },
        });
        exports._initialize();
        core = exports;
        // Anything that changed the texts before, without an event or
        // before the calculator's code came, is an edit like any later one.
        shown.forEach((_, i) => { shown[i] = text(i); });
        if (calculatePending) {
            calculatePending = false;
            catchUp(except);
            calculate();
        }
        return true;
    }

    // Every handler needs the calculator, ready or not yet. While its code
    // is still on its way, the browser handles the event, and the calculator
    // takes what that changed when it starts.
    function whenReady(i, handler) {
        return (event) => {
            if (!start(i))
                return;
            catchUp(i);
            handler(event, fields[i]);
        };
    }

    // Each field's handlers, heard at the document before anything else,
    // also an event that does not bubble, as a script may send.
    const handlers = ids.map((_, i) => {
        const on = {};
        on.keydown = whenReady(i, (event, input) => {
            // The browser's undo is the document's, across fields.
            if (!(event.ctrlKey || event.metaKey) || event.altKey)
                return;
            const key = event.key.toLowerCase();
            if (key === "z" || key === "y") {
                event.preventDefault();
                undoOrRedo(i, key === "y" || event.shiftKey);
            }
        });
        on.beforeinput = whenReady(i, (event, input) => {
            if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
                // From a menu; the keys are taken above. The browser also
                // sends it to the field it last edited while another
                // element has the focus, where undo is no field's.
                event.preventDefault();
                if (document.activeElement === input)
                    undoOrRedo(i, event.inputType === "historyRedo");
            } else if (event.inputType === "insertFromDrop") {
                // The browser has put the caret where the text is dropped.
                // An input gets the text as data, other elements as a
                // data transfer.
                const dropped = event.dataTransfer !== null ? event.dataTransfer.getData("text/plain") : event.data;
                event.preventDefault();
                insert(i, pasted(i, dropped ?? ""));
            } else if (event.inputType === "insertText" && event.data !== null && event.cancelable
                && !fits(i, input.value, input.value.slice(0, input.selectionStart) + event.data
                    + input.value.slice(input.selectionEnd))) {
                event.preventDefault();
            } else if (!event.isComposing) {
                beforeChange[i] = snapshot(i);
            }
        });
        // The browser would join the clipboard's lines into one.
        on.paste = whenReady(i, (event) => {
            event.preventDefault();
            const data = event.clipboardData;
            insert(i, pasted(i, data.types.includes("text/plain") ? data.getData("text/plain") : null));
        });
        on.compositionstart = whenReady(i, (_, input) => {
            beforeChange[i] = snapshot(i);
        });
        on.input = whenReady(i, (event, input) => {
            const kind = event.inputType ?? "";
            // An input method's text counts once it is committed, below;
            // Firefox reports the commit once more after it.
            if (event.isComposing || (kind === "insertCompositionText" && input.value === shown[i]))
                return;
            if (kind === "historyUndo" || kind === "historyRedo") {
                // An engine that would not let its own undo be cancelled:
                // the field takes its own instead.
                input.value = shown[i];
                if (document.activeElement === input)
                    undoOrRedo(i, kind === "historyRedo");
                return;
            }
            // A deletion that left the text as it was deleted nothing, as
            // Backspace at the start of a field, which Chromium may still
            // report: no edit, as in a native edit. (Anything inserted, even
            // the same text again, is one.)
            if (kind.startsWith("delete") && input.value === shown[i])
                return;
            userEditedAfter(i, kind === "insertText");
        });
        on.compositionend = whenReady(i, (event, input) => {
            // A composition given up leaves the text as it was: no edit.
            if (event.data === "" && input.value === shown[i])
                return;
            userEditedAfter(i, false);
        });
        // A script that sets the text may say so with a change event alone.
        on.change = whenReady(i, (_, input) => {
            if (input.value !== shown[i])
                userEditedAfter(i, false);
        });
        return on;
    });

    // Every result is announced, as in the window, after what Calculate
    // rewrote: the status line is no live region, which would say a new
    // result a second time, and never the same result again.
    function calculate() {
        clearTimeout(pause);
        pause = undefined;
        call("calc_calculate", false);
        showState(null);
        announce(call("calc_result_announcement", true));
    }

    // A press needs no answer before the event is over, as an edit does, so
    // it waits for the calculator to be compiled aside.
    function calculateClicked() {
        if (compiled === null && core === null) {
            calculatePending = true;
            if (document.readyState !== "loading")
                compileAside();
            return;
        }
        start(-1);
        catchUp(-1);
        calculate();
    }

    // The focus leaving a field before the pause says at once what its
    // edits came to, but for the field the focus reaches, which the screen
    // reader reads itself.
    document.addEventListener("focusin", (event) => {
        if (pause === undefined || core === null)
            return;
        clearTimeout(pause);
        pause = undefined;
        announce(call("calc_focus", true, ids.indexOf(event.target.id)));
    }, true);

    // boot.js runs this script at the first of the events it names.
    for (const type of PageEvents) {
        document.addEventListener(type, (event) => {
            const i = ids.indexOf(event.target.id);
            if (i !== -1)
                handlers[i][type]?.(event);
            else if (type === "click" && event.target.id === "Button1")
                calculateClicked();
        }, true);
    }

    // Once the document is parsed, the calculator's code is in, to start
    // after the first frame. This script itself runs after that frame, but
    // for an event that comes first.
    if (document.readyState === "loading")
        document.addEventListener("DOMContentLoaded", () => requestAnimationFrame(() => setTimeout(compileAside)));
    else
        compileAside();
}
