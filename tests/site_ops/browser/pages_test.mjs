// quarn-site's pages in a real headless Chromium: each page in both languages
// loads without a console error, a page error, a blocked resource (the
// content security policy) or an answer of 400 or more, and fits a 360 pixel
// wide phone without sideways scrolling. Screenshots of the pages marked "shot"
// go to the given folder.
//
//   node pages_test.mjs BASE_URL PAGES.json SCREENSHOT_DIR
//
// PAGES.json: [{"name": "...", "path": "/...", "shot": true|false}, ...]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [base, pagesFile, shotDir] = process.argv.slice(2);
if (!base || !pagesFile || !shotDir) {
  console.error('usage: node pages_test.mjs BASE_URL PAGES.json SCREENSHOT_DIR');
  process.exit(2);
}
const pages = JSON.parse(fs.readFileSync(pagesFile, 'utf8'));
fs.mkdirSync(shotDir, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-chromium-'));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
});

const failures = [];
try {
  for (const p of pages) {
    const problems = [];
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1 });
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
    page.on('response', (r) => {
      if (r.status() >= 400) problems.push(`status ${r.status()}: ${r.url()}`);
    });
    // A blocked resource or inline code shows as a violation event; it is
    // listened for from outside the page, so the page's policy stays as served.
    await page.exposeFunction('reportViolation', (v) => problems.push(`CSP violation: ${v}`));
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (e) =>
        window.reportViolation(`${e.violatedDirective} ${e.blockedURI}`));
    });

    const response = await page.goto(base + p.path, { waitUntil: 'networkidle0', timeout: 20000 });
    if (!response) problems.push('no answer');
    else if (response.status() !== 200) problems.push(`page status ${response.status()}`);
    const csp = response?.headers()['content-security-policy'] || '';
    if (!csp.includes("default-src 'none'")) problems.push(`no content security policy: "${csp}"`);

    const layout = await page.evaluate(() => {
      const root = document.scrollingElement || document.documentElement;
      window.scrollTo(10000, 0);
      const images = [...document.images].map((i) => ({ src: i.src, ok: i.complete && i.naturalWidth > 0 }));
      return {
        scrollWidth: root.scrollWidth,
        clientWidth: root.clientWidth,
        scrolledX: window.scrollX,
        lang: document.documentElement.lang,
        title: document.title,
        images,
        charts: document.querySelectorAll('svg').length,
        bars: document.querySelectorAll('svg rect').length,
        text: document.body.innerText,
      };
    });
    if (layout.scrollWidth > layout.clientWidth || layout.scrolledX > 0)
      problems.push(`sideways scrolling at 360 px: ${layout.scrollWidth} wide in ${layout.clientWidth}`);
    if (p.lang && layout.lang !== p.lang) problems.push(`lang="${layout.lang}", expected ${p.lang}`);
    for (const i of layout.images) if (!i.ok) problems.push(`picture not shown: ${i.src}`);
    if (p.pictures && layout.images.length < p.pictures) problems.push(`${layout.images.length} pictures, expected ${p.pictures}`);
    if (p.chart && layout.charts < 1) problems.push('no chart');
    for (const t of p.texts || []) if (!layout.text.includes(t)) problems.push(`no text "${t}"`);

    if (p.shot) {
      await page.screenshot({ path: path.join(shotDir, `${p.name}-360.png`), fullPage: true });
      await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
      await page.screenshot({ path: path.join(shotDir, `${p.name}-1024.png`), fullPage: true });
    }
    await page.close();
    console.log(`${problems.length ? 'FAIL' : 'ok  '} ${p.name} ${p.path} (${layout.title})`);
    for (const q of problems) console.log(`     ${q}`);
    if (problems.length) failures.push(p.name);
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${pages.length - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
