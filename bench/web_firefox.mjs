// bench/web's runs in Firefox ESR, through puppeteer-core: opens the pages
// in turns and prints, as JSON, the times their probes saw. Usage:
// node bench/web_firefox.mjs URLS RUNS WARMUP, where URLS is a JSON object
// of the pages' names and addresses, with CALC_NODE_MODULES where npm ci put
// puppeteer-core.

import { createRequire } from "node:module";
import path from "node:path";

const puppeteer = createRequire(path.join(process.env.CALC_NODE_MODULES, "modules.js"))("puppeteer-core");
const [urlsJson, runs, warmup] = process.argv.slice(2);
const urls = JSON.parse(urlsJson);
const names = Object.keys(urls);
const times = Object.fromEntries(names.map((name) => [name, { texts: [], result: [] }]));

// Frames as soon as they can be drawn, not at the display's rate.
const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: "/usr/bin/firefox-esr",
    headless: true,
    extraPrefsFirefox: { "layout.frame_rate": 0 },
});
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    for (let run = 0; run < Number(warmup) + Number(runs); ++run) {
        // Each run starts with the next page, so that none always follows
        // another.
        const first = run % names.length;
        for (const name of [...names.slice(first), ...names.slice(0, first)]) {
            await page.goto("about:blank");
            await page.goto(urls[name]);
            const result = await page.waitForFunction(
                () => window.calcBench?.result !== undefined && window.calcBench, { timeout: 10000, polling: 10 });
            const { texts, result: shown } = await result.jsonValue();
            if (run >= Number(warmup)) {
                times[name].texts.push(texts);
                times[name].result.push(shown);
            }
        }
    }
} finally {
    await browser.close();
}
process.stdout.write(JSON.stringify(times));
