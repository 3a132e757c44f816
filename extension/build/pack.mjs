// Packing the extension: a zip of a folder (the XPI is one), the CRX3 file Chromium
// installs (the zip behind a header signed with the extension's RSA key), the extension id
// that key gives, and a new key. Deterministic: the same folder and key give the same
// bytes (fixed times, files in name order).

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let crc = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

function filesOf(folder, prefix = '') {
    const files = [];
    for (const entry of fs.readdirSync(path.join(folder, prefix), { withFileTypes: true })) {
        const name = prefix ? `${prefix}/${entry.name}` : entry.name;
        if (entry.isDirectory()) files.push(...filesOf(folder, name));
        else if (entry.isFile()) files.push(name);
    }
    return files.sort();
}

// 1980-01-01 00:00, the earliest time a zip can hold.
const DOS_TIME = 0;
const DOS_DATE = (0 << 9) | (1 << 5) | 1;

export function zipFolder(folder) {
    const locals = [];
    const centrals = [];
    let offset = 0;
    for (const name of filesOf(folder)) {
        const data = fs.readFileSync(path.join(folder, name));
        const packed = zlib.deflateRawSync(data, { level: 9 });
        const nameBytes = Buffer.from(name, 'utf8');
        const crc = crc32(data);
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034b50, 0);
        local.writeUInt16LE(20, 4);       // version needed
        local.writeUInt16LE(0x0800, 6);   // names in UTF-8
        local.writeUInt16LE(8, 8);        // deflate
        local.writeUInt16LE(DOS_TIME, 10);
        local.writeUInt16LE(DOS_DATE, 12);
        local.writeUInt32LE(crc, 14);
        local.writeUInt32LE(packed.length, 18);
        local.writeUInt32LE(data.length, 22);
        local.writeUInt16LE(nameBytes.length, 26);
        local.writeUInt16LE(0, 28);
        const central = Buffer.alloc(46);
        central.writeUInt32LE(0x02014b50, 0);
        central.writeUInt16LE(0x0314, 4);  // made by: Unix, 2.0
        central.writeUInt16LE(20, 6);
        central.writeUInt16LE(0x0800, 8);
        central.writeUInt16LE(8, 10);
        central.writeUInt16LE(DOS_TIME, 12);
        central.writeUInt16LE(DOS_DATE, 14);
        central.writeUInt32LE(crc, 16);
        central.writeUInt32LE(packed.length, 20);
        central.writeUInt32LE(data.length, 24);
        central.writeUInt16LE(nameBytes.length, 28);
        central.writeUInt32LE((0o100644 << 16) >>> 0, 38);  // a regular file, rw-r--r--
        central.writeUInt32LE(offset, 42);
        locals.push(local, nameBytes, packed);
        centrals.push(central, nameBytes);
        offset += local.length + nameBytes.length + packed.length;
    }
    const directory = Buffer.concat(centrals);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0);
    end.writeUInt16LE(centrals.length / 2, 8);
    end.writeUInt16LE(centrals.length / 2, 10);
    end.writeUInt32LE(directory.length, 12);
    end.writeUInt32LE(offset, 16);
    return Buffer.concat([...locals, directory, end]);
}

export function newKey() {
    const { privateKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
    return privateKey.export({ type: 'pkcs8', format: 'pem' });
}

export function publicKeyDer(privatePem) {
    return crypto.createPublicKey(privatePem).export({ type: 'spki', format: 'der' });
}

// The 16 bytes Chromium names an extension by: the start of the SHA-256 of its public key.
function crxIdBytes(publicDer) {
    return crypto.createHash('sha256').update(publicDer).digest().subarray(0, 16);
}

// The extension id Chromium derives from the key: those 16 bytes, each nibble a letter a-p.
export function extensionId(privatePem) {
    return [...crxIdBytes(publicKeyDer(privatePem))]
        .map((b) => String.fromCharCode(97 + (b >> 4), 97 + (b & 15)))
        .join('');
}

function varint(value) {
    const bytes = [];
    do {
        let byte = value & 0x7f;
        value = Math.floor(value / 128);
        if (value > 0) byte |= 0x80;
        bytes.push(byte);
    } while (value > 0);
    return Buffer.from(bytes);
}

// A length-delimited protobuf field.
function field(number, bytes) {
    return Buffer.concat([varint(number * 8 + 2), varint(bytes.length), bytes]);
}

// CRX3: "Cr24", version 3, the header's length, the header (a CrxFileHeader protobuf:
// field 2 the RSA proof {1: public key, 2: signature}, field 10000 the signed data
// {1: crx id}), then the zip. The signature covers "CRX3 SignedData\0", the signed data's
// length (32 bits, little end first), the signed data and the zip.
export function crxOf(zip, privatePem) {
    const publicDer = publicKeyDer(privatePem);
    const signedData = field(1, crxIdBytes(publicDer));
    const length = Buffer.alloc(4);
    length.writeUInt32LE(signedData.length, 0);
    const signer = crypto.createSign('sha256');
    signer.update(Buffer.from('CRX3 SignedData\0', 'binary'));
    signer.update(length);
    signer.update(signedData);
    signer.update(zip);
    const signature = signer.sign(privatePem);
    const proof = Buffer.concat([field(1, publicDer), field(2, signature)]);
    const header = Buffer.concat([field(2, proof), field(10000, signedData)]);
    const prefix = Buffer.alloc(12);
    prefix.write('Cr24', 0, 'binary');
    prefix.writeUInt32LE(3, 4);
    prefix.writeUInt32LE(header.length, 8);
    return Buffer.concat([prefix, header, zip]);
}
