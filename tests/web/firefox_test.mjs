// The web page in Debian's Firefox ESR, headless, driven through WebDriver
// BiDi by puppeteer-core with real key and clipboard input: the rows the
// window runs too and those of the page alone, nothing in the console, and
// the page's colours in a light and a dark scheme, with screenshots on a
// desktop and on a 360 px phone.
//
// Run by node's test runner, with CALC_PAGE (the built page),
// CALC_BEHAVIOURS (tests/behaviours.json), CALC_SCREENSHOTS (a folder to
// keep the screenshots in) and CALC_NODE_MODULES (where npm ci put
// puppeteer-core) in the environment.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(path.join(process.env.CALC_NODE_MODULES, "modules.js"))("puppeteer-core");
const url = pathToFileURL(path.resolve(process.env.CALC_PAGE)).href;
const start = ["1", "1", "1", "1", "100"];
const { rows: shared, announcements } = JSON.parse(readFileSync(process.env.CALC_BEHAVIOURS, "utf8"));
const cases = JSON.parse(readFileSync(path.join(here, "page_cases.json"), "utf8"));
const contrast = readFileSync(path.join(here, "contrast.js"), "utf8");
const watchPress = readFileSync(path.join(here, "watch_press.js"), "utf8");

// A Firefox of its own per colour scheme, which it takes from a preference:
// 0 is dark, 1 light.
function launch(scheme) {
    return puppeteer.launch({
        browser: "firefox",
        executablePath: "/usr/bin/firefox-esr",
        headless: true,
        extraPrefsFirefox: { "layout.css.prefers-color-scheme.content-override": scheme === "dark" ? 0 : 1 },
    });
}

// Every console message and uncaught error of the page.
async function watchedPage(browser, messages) {
    const page = await browser.newPage();
    page.on("console", (message) => messages.push(`${message.type()}: ${message.text()}`));
    page.on("pageerror", (error) => messages.push(`error: ${error}`));
    await page.setViewport({ width: 800, height: 600 });
    return page;
}

const texts = (page) => page.evaluate(() => [1, 2, 3, 4, 5].map((n) => document.getElementById(`Edit${n}`).value));
const status = (page) => page.evaluate(() => document.getElementById("StatusBar1").textContent);
// Milliseconds, for anything the page does after an event.
const wait = 10000;

// The page as it opens: Calculate takes its focus at a frame after the load,
// and a field focused before then would block it.
async function open(page) {
    await page.goto(url);
    await page.waitForFunction(() => document.activeElement?.id === "Button1", { timeout: wait });
}

async function chord(page, key, ...modifiers) {
    for (const modifier of modifiers)
        await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of modifiers.reverse())
        await page.keyboard.up(modifier);
}

// Keys as the rows write them: \b is Backspace, DEL Delete.
async function type(page, keys) {
    for (const key of keys) {
        if (key === "\b" || key === "\x7f")
            await page.keyboard.press(key === "\b" ? "Backspace" : "Delete");
        else
            await page.keyboard.type(key);
    }
}

// Puts the text on the clipboard by copying it from a scratch text area, as
// a user copies it from anywhere, and pastes it with Control+V where the
// focus and selection were.
async function paste(page, text) {
    await page.evaluate((text) => {
        const back = document.activeElement;
        const [start, end] = [back.selectionStart, back.selectionEnd];
        const area = document.createElement("textarea");
        document.body.append(area);
        area.value = text;
        area.select();
        area.addEventListener("copy", (event) => {
            event.clipboardData.setData("text/plain", text);
            event.preventDefault();
        });
        window.calcTestRestore = () => {
            area.remove();
            back.focus();
            back.setSelectionRange(start, end);
        };
    }, text);
    await chord(page, "c", "Control");
    await page.evaluate(() => window.calcTestRestore());
    await chord(page, "v", "Control");
}

async function runStep(page, step) {
    if ("calculate" in step) {
        await page.evaluate(watchPress);
        if (step.calculate === "click") {
            await page.click("#Button1");
        } else {
            await page.focus("#Button1");
            await page.keyboard.press(step.calculate === "space" ? " " : "Enter");
        }
        await page.waitForFunction(() => window.calcTestAnnounced, { timeout: wait });
        return;
    }
    if ("set" in step) {
        await page.evaluate((field, text, kind) => {
            const input = document.getElementById(`Edit${field}`);
            input.value = text;
            if (kind !== null)
                input.dispatchEvent(kind === "" || kind === "change" ? new Event(kind || "input", { bubbles: true })
                    : new InputEvent("input", { bubbles: true, inputType: kind }));
        }, step.field, step.set, step.event);
        return;
    }
    if (!("field" in step)) {
        await page.focus("#Button1");
        await chord(page, "z", "Control");
        return;
    }
    await page.evaluate((field, part) => {
        const input = document.getElementById(`Edit${field}`);
        input.focus();
        input.setSelectionRange(...(part ?? [0, input.value.length]));
    }, step.field, step.select ?? null);
    if ("paste" in step)
        await paste(page, step.paste);
    else if ("undo" in step)
        await chord(page, "z", "Control");
    else if ("redo" in step)
        await chord(page, "z", "Control", "Shift");
    else
        await type(page, step.type);
    assert.equal(await page.evaluate(() => document.activeElement.id), `Edit${step.field}`);
}

describe("Firefox", () => {
    let browser;
    let page;
    const messages = [];

    before(async () => {
        browser = await launch("light");
        page = await watchedPage(browser, messages);
    });

    after(async () => {
        await browser?.close();
    });

    for (const [name, rows] of [["the rows shared with the window", shared], ["the rows of the page", cases.rows]]) {
        test(name, async (t) => {
            assert.ok(rows.length > 0);
            for (const row of rows) {
                await t.test(row.name, async () => {
                    await open(page);
                    assert.deepEqual(await texts(page), start);
                    for (const step of row.steps)
                        await runStep(page, step);
                    assert.deepEqual(await texts(page), row.texts);
                    assert.equal(await status(page), row.status);
                    if ("caret" in row) {
                        assert.deepEqual(await page.evaluate(() =>
                            [document.activeElement.selectionStart, document.activeElement.selectionEnd]),
                        [row.caret, row.caret]);
                    }
                });
            }
        });
    }

    test("the announcements shared with the window", async (t) => {
        assert.ok(announcements.length > 0);
        const said = () => page.evaluate(() => window.calcTestSaid.map((text) => text.replace(/\u00a0+$/, "")));
        for (const row of announcements) {
            await t.test(row.name, async () => {
                await open(page);
                await page.evaluate(() => {
                    window.calcTestSaid = [];
                    const announcer = document.getElementById("Announcer");
                    new MutationObserver(() => window.calcTestSaid.push(announcer.textContent))
                        .observe(announcer, { childList: true, characterData: true, subtree: true });
                });
                await runStep(page, { field: row.field, type: row.type });
                if (row.then === "calculate")
                    await runStep(page, { calculate: "click" });
                else if (row.then === "tab")
                    await page.keyboard.press("Tab");
                else if (row.then === "backtab")
                    await chord(page, "Tab", "Shift");
                if (row.then)
                    assert.deepEqual(await said(), row.said);
                // A timer set later and for longer than the page's pause
                // runs after it, however late a loaded machine runs either.
                await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 700)));
                assert.deepEqual(await said(), row.said);
            });
        }
    });

    test("nothing in the console", () => {
        assert.deepEqual(messages, []);
    });
});

describe("Firefox colours", () => {
    for (const scheme of ["light", "dark"]) {
        test(scheme, async () => {
            const browser = await launch(scheme);
            try {
                const messages = [];
                const page = await watchedPage(browser, messages);
                await page.goto(url);
                assert.equal(await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches),
                    scheme === "dark");
                await page.click("#Button1");
                await page.waitForFunction(() => document.getElementById("StatusBar1").textContent !== "",
                    { timeout: wait });
                const found = Object.fromEntries((await page.evaluate(contrast)).map((row) => [row.id, row]));
                for (const [kind, ids] of Object.entries(cases.colours.kinds)) {
                    for (const id of ids) {
                        assert.ok(found[id].ratio >= 7, JSON.stringify(found[id]));
                        assert.deepEqual([found[id].text, found[id].background], cases.colours[scheme][kind], id);
                    }
                }
                const shots = path.join(process.env.CALC_SCREENSHOTS, "screenshot-firefox");
                await page.screenshot({ path: `${shots}-desktop-${scheme}.png` });
                await page.setViewport({ width: 360, height: 640 });
                assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
                await page.screenshot({ path: `${shots}-360-${scheme}.png` });
                assert.deepEqual(messages, []);
            } finally {
                await browser.close();
            }
        });
    }
});
