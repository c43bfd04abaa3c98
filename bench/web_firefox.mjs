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

// A new browser every 20 runs: Firefox ESR, like WebKitGTK, shows each
// page later than the one before in the same browser (the static copy's
// first frame went from 97.5 ms in its first 20 runs to 415 ms in its last
// 20 of 200). Each browser starts with warm-up runs that are not counted.
const freshEvery = 20;
for (let firstRun = 0; firstRun < Number(runs); firstRun += freshEvery) {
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
        for (let run = -Number(warmup); run < Math.min(freshEvery, Number(runs) - firstRun); ++run) {
            // Each run starts with the next page, so that none always
            // follows another.
            const first = (firstRun + run + names.length * Number(warmup)) % names.length;
            for (const name of [...names.slice(first), ...names.slice(0, first)]) {
                await page.goto("about:blank");
                await page.goto(urls[name]);
                const result = await page.waitForFunction(
                    () => window.calcBench?.result !== undefined && window.calcBench, { timeout: 10000, polling: 10 });
                const { texts, result: shown } = await result.jsonValue();
                if (run >= 0) {
                    times[name].texts.push(texts);
                    times[name].result.push(shown);
                }
            }
        }
    } finally {
        await browser.close();
    }
}
process.stdout.write(JSON.stringify(times));
