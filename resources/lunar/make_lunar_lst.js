#!/usr/bin/env node
// Writes lunar.lst: one 30-character line plus CR LF per lunar year,
//   yyyy | day before new year's day (yyyy-mm-dd) | days in year (3) | 13 month codes
// month codes: 0 none, 1 month of 29 days, 2 of 30, 3 leap of 29, 4 leap of 30.
//
// Source: korean-lunar-calendar, which carries the Korea Astronomy and Space
// Science Institute's table. Every civil day of the range is converted through
// the package's public API and the months are rebuilt from the day numbers, so
// the output depends only on what the package publishes. The package's civil
// range ends on 2050-12-31, inside lunar 2050; the lengths of the months after
// that day are taken from the package's own month table, which is first checked
// against every month rebuilt from the day-by-day walk.
//
// usage: node make_lunar_lst.js OUTPUT [FIRST_YEAR [LAST_YEAR]]
"use strict";
const fs = require("fs");
const KoreanLunarCalendar = require("korean-lunar-calendar");

const out = process.argv[2];
const firstYear = Number(process.argv[3] || 1900);
const lastYear = Number(process.argv[4] || 2050);
if (!out || !(firstYear >= 1600 && lastYear <= 2050 && firstYear <= lastYear)) {
    console.error("usage: node make_lunar_lst.js OUTPUT [FIRST_YEAR>=1600 [LAST_YEAR<=2050]]");
    process.exit(2);
}

const DAY = 86400000;
const cal = new KoreanLunarCalendar();
const fail = (msg) => { console.error("make_lunar_lst: " + msg); process.exit(1); };
const iso = (t) => new Date(t).toISOString().slice(0, 10);

// Walk civil days from December of the year before the first lunar year to the
// package's last civil day; a month starts on every lunar day 1.
const months = []; // {year, month, leap, start (ms UTC), len}
let prev = null;
for (let t = Date.UTC(firstYear - 1, 11, 1); t <= Date.UTC(2050, 11, 31); t += DAY) {
    const d = new Date(t);
    if (!cal.setSolarDate(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()))
        fail("package refused " + iso(t));
    const l = cal.getLunarCalendar();
    const leap = !!l.intercalation;
    if (l.day === 1) {
        months.push({ year: l.year, month: l.month, leap, start: t, len: 0 });
    } else if (prev && (l.day !== prev.day + 1 || l.month !== prev.month || leap !== prev.leap))
        fail("lunar days not consecutive at " + iso(t));
    if (months.length) months[months.length - 1].len++;
    prev = { day: l.day, month: l.month, leap };
}

// The last month may be cut by the end of the walk; complete it and add the
// missing months of the last year from the package's month table.
const tableLen = (y, m, leap) => cal.getLunarMonthDays(y, m, leap);
const leapOf = (y) => cal.getLunarIntercalationMonth(cal.getLunarData(y));
for (const m of months.slice(0, -1))
    if (m.len !== tableLen(m.year, m.month, m.leap))
        fail(`month table disagrees with day walk at ${m.year}-${m.month}${m.leap ? " leap" : ""}`);
const last = months[months.length - 1];
last.len = tableLen(last.year, last.month, last.leap);
for (;;) {
    const l = months[months.length - 1];
    let next;
    if (!l.leap && leapOf(l.year) === l.month) next = { year: l.year, month: l.month, leap: true };
    else if (l.month < 12) next = { year: l.year, month: l.month + 1, leap: false };
    else break;
    if (next.year > lastYear) break;
    next.start = l.start + l.len * DAY;
    next.len = tableLen(next.year, next.month, next.leap);
    months.push(next);
}

const lines = [];
for (let y = firstYear; y <= lastYear; y++) {
    const ms = months.filter((m) => m.year === y);
    const plain = ms.filter((m) => !m.leap);
    if (plain.length !== 12 || plain.some((m, i) => m.month !== i + 1))
        fail(`lunar year ${y} is incomplete`);
    const codes = ms.map((m) => (m.leap ? 2 : 0) + (m.len === 30 ? 2 : 1));
    while (codes.length < 13) codes.push(0);
    const days = ms.reduce((s, m) => s + m.len, 0);
    if (days !== cal.getLunarYearDays(y)) fail(`day count of ${y} disagrees with the package`);
    const line = String(y) + iso(ms[0].start - DAY) + String(days).padStart(3, "0") + codes.join("");
    if (line.length !== 30) fail("bad line " + line);
    lines.push(line + "\r\n");
}
fs.writeFileSync(out, lines.join(""), "latin1");
console.log(`wrote ${lines.length} lunar years ${firstYear}-${lastYear} to ${out}`);
