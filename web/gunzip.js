"use strict";
// Unpacks gzip data as gzip -n writes it (RFC 1952 with no optional fields,
// around RFC 1951 deflate), synchronously. The page's calculator is in the
// page gzipped; the browser unpacks it away from the page's thread, but an
// edit that comes first cannot wait for that.
// Throws a RangeError for anything else.
function gunzip(data) {
    if (data.length < 18 || data[0] !== 0x1f || data[1] !== 0x8b || data[2] !== 8 || data[3] !== 0)
        throw new RangeError("Not gzip data as gzip -n writes it");
    const size = new DataView(data.buffer, data.byteOffset, data.byteLength).getUint32(data.length - 4, true);
    const out = new Uint8Array(size);
    let length = 0;
    // The bits not yet read of the bytes up to `at`, first bit lowest. The
    // deflate data ends before the 8 bytes of the trailer.
    let at = 10;
    let buffer = 0;
    let count = 0;
    const byte = () => {
        if (at >= data.length - 8)
            throw new RangeError("The deflate data ends too soon");
        return data[at++];
    };
    const bits = (n) => {
        for (; count < n; count += 8)
            buffer |= byte() << count;
        const value = buffer & ((1 << n) - 1);
        buffer >>>= n;
        count -= n;
        return value;
    };
    // A canonical Huffman code: how many codes of each length, and the
    // symbols in code order.
    const code = (lengths) => {
        const counts = new Uint16Array(16);
        lengths.forEach((l) => counts[l]++);
        counts[0] = 0;
        const next = new Uint16Array(16);
        for (let l = 1; l < 16; l++)
            next[l] = next[l - 1] + counts[l - 1];
        const symbols = new Uint16Array(lengths.length);
        lengths.forEach((l, symbol) => { if (l !== 0) symbols[next[l]++] = symbol; });
        return { counts, symbols };
    };
    const decode = ({ counts, symbols }) => {
        for (let l = 1, value = 0, first = 0, index = 0; l < 16; l++) {
            if (count === 0) {
                buffer = byte();
                count = 8;
            }
            value |= buffer & 1;
            buffer >>>= 1;
            count--;
            if (value - first < counts[l])
                return symbols[index + value - first];
            index += counts[l];
            first = (first + counts[l]) << 1;
            value <<= 1;
        }
        throw new RangeError("Bad deflate data");
    };
    // Lengths 3 to 258 and distances 1 to 32768: a base and extra bits.
    const table = (n, extraOf, first) => {
        const base = [first];
        const extra = [];
        for (let i = 0; i < n; i++) {
            extra.push(extraOf(i));
            base.push(base[i] + (1 << extra[i]));
        }
        return { base, extra };
    };
    const lengthCodes = table(28, (i) => Math.max(0, (i >> 2) - 1), 3);
    lengthCodes.base[28] = 258;
    lengthCodes.extra[28] = 0;
    const distanceCodes = table(30, (i) => Math.max(0, (i >> 1) - 1), 1);
    const order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
    for (let last = 0; !last;) {
        last = bits(1);
        const type = bits(2);
        if (type === 0) {
            buffer = count = 0;
            const stored = bits(16);
            if ((stored ^ bits(16)) !== 0xffff || at + stored > data.length - 8 || length + stored > size)
                throw new RangeError("A stored block does not fit the data");
            out.set(data.subarray(at, at + stored), length);
            length += stored;
            at += stored;
            continue;
        }
        if (type === 3)
            throw new RangeError("A block of no known type");
        let literals;
        let distances;
        if (type === 1) {
            literals = code(Array.from({ length: 288 }, (_, i) => (i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8)));
            distances = code(new Array(30).fill(5));
        } else {
            const literalCount = bits(5) + 257;
            const distanceCount = bits(5) + 1;
            const lengthsOfLengths = new Array(19).fill(0);
            for (let i = 0, n = bits(4) + 4; i < n; i++)
                lengthsOfLengths[order[i]] = bits(3);
            const lengthCode = code(lengthsOfLengths);
            const lengths = [];
            while (lengths.length < literalCount + distanceCount) {
                const symbol = decode(lengthCode);
                if (symbol < 16)
                    lengths.push(symbol);
                else if (symbol === 16 && lengths.length === 0)
                    throw new RangeError("A repeat with nothing to repeat");
                else if (symbol === 16)
                    lengths.push(...new Array(bits(2) + 3).fill(lengths[lengths.length - 1]));
                else
                    lengths.push(...new Array(symbol === 17 ? bits(3) + 3 : bits(7) + 11).fill(0));
            }
            if (lengths.length > literalCount + distanceCount)
                throw new RangeError("A repeat past the code lengths");
            literals = code(lengths.slice(0, literalCount));
            distances = code(lengths.slice(literalCount));
        }
        for (let symbol; (symbol = decode(literals)) !== 256;) {
            if (symbol < 256) {
                if (length === size)
                    throw new RangeError("The data is longer than its trailer gives");
                out[length++] = symbol;
                continue;
            }
            symbol -= 257;
            if (symbol >= 29)
                throw new RangeError("A length code of no meaning");
            let n = lengthCodes.base[symbol] + bits(lengthCodes.extra[symbol]);
            const d = decode(distances);
            if (d >= 30)
                throw new RangeError("A distance code of no meaning");
            const distance = distanceCodes.base[d] + bits(distanceCodes.extra[d]);
            if (distance > length || length + n > size)
                throw new RangeError("A match runs outside the data");
            for (; n > 0; n--, length++)
                out[length] = out[length - distance];
        }
    }
    if (length !== size)
        throw new RangeError("The data is not the size its trailer gives");
    return out;
}
