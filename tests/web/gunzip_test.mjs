// The page's own gunzip, against Node's zlib: every kind of deflate block,
// the page's own WebAssembly, and data that is not what gzip -n writes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";
import zlib from "node:zlib";

const gunzip = vm.runInThisContext(`${readFileSync(new URL("../../web/gunzip.js", import.meta.url), "utf8")}\ngunzip`);

// Text that repeats at every distance deflate knows, with runs longer than
// its longest match, in a pseudo-random order that compresses poorly enough
// to need dynamic codes.
function mixed(size) {
    const bytes = new Uint8Array(size);
    let seed = 1;
    for (let i = 0; i < size; i++) {
        seed = (seed * 1103515245 + 12345) >>> 0;
        const back = 1 + (seed >>> 17) % 40000;
        bytes[i] = seed % 7 === 0 && i >= back ? bytes[i - back] : i % 300 < 280 && i > 0 ? bytes[i - 1] : seed >>> 24;
    }
    return bytes;
}

const cases = [
    { name: "empty", data: new Uint8Array(0) },
    { name: "stored blocks", data: mixed(70000), options: { level: 0 } },
    { name: "fixed codes", data: new TextEncoder().encode("Points:  150  Score:  150 ".repeat(40)),
        options: { strategy: zlib.constants.Z_FIXED } },
    { name: "dynamic codes, long runs and far matches", data: mixed(100000), options: { level: 9 } },
    { name: "one byte", data: new Uint8Array([42]), options: { level: 9 } },
];
if (process.env.CALC_WASM)
    cases.push({ name: "the page's WebAssembly", data: new Uint8Array(readFileSync(process.env.CALC_WASM)),
        options: { level: 9 } });

test("unpacks what zlib packs", async (t) => {
    for (const { name, data, options } of cases) {
        await t.test(name, () => {
            const gzipped = new Uint8Array(zlib.gzipSync(data, options));
            // The page's bytes start anywhere in their buffer.
            const offset = new Uint8Array(gzipped.length + 3);
            offset.set(gzipped, 3);
            assert.deepEqual(gunzip(offset.subarray(3)), data);
        });
    }
});

test("throws a RangeError for data it cannot unpack", async (t) => {
    const good = new Uint8Array(zlib.gzipSync(mixed(5000), { level: 9 }));
    const changed = (edit) => {
        const bytes = good.slice();
        edit(bytes);
        return bytes;
    };
    const named = new Uint8Array(zlib.gzipSync(new Uint8Array(10)));
    named[3] = 8;
    // One stored block: its length, then the length's complement.
    const stored = new Uint8Array(zlib.gzipSync(new Uint8Array(8), { level: 0 }));
    stored[14] ^= 1;
    const bad = [
        { name: "not gzip", data: new TextEncoder().encode("plain text, long enough to be read") },
        { name: "a file name in the header", data: named },
        { name: "cut short", data: good.subarray(0, good.length / 2) },
        { name: "a trailer that gives more", data: changed((b) => { b[b.length - 4] += 1; }) },
        { name: "a trailer that gives less", data: changed((b) => { b[b.length - 4] -= 1; }) },
        { name: "a block of no known type", data: changed((b) => { b[10] |= 6; }) },
        { name: "a stored block whose lengths disagree", data: stored },
    ];
    for (const { name, data } of bad)
        await t.test(name, () => assert.throws(() => gunzip(data), RangeError));
});
