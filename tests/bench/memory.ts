// The page's memory while a measurement runs: the renderers' resident memory (which holds the
// audio buffers) and the page's JS heap, sampled until stopped, with their peaks.
import type { Browser, Page } from '@playwright/test';
import fs from 'node:fs';

const SAMPLE_MS = 250;

function rssMb(pid: number): number {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+) kB/.exec(status)?.[1] ?? 0) / 1024;
  } catch {
    return 0;
  }
}

interface ProcessInfo {
  type: string;
  id: number;
}

/** Samples the renderers' resident memory and `page`'s JS heap until stopped; keeps the peaks. */
export async function memorySampler(browser: Browser, page: Page) {
  const browserSession = await browser.newBrowserCDPSession();
  const pageSession = await page.context().newCDPSession(page);
  await pageSession.send('Performance.enable');
  let peakRss = 0;
  let peakHeap = 0;
  let running = true;
  const sample = async () => {
    const { processInfo } = (await browserSession.send('SystemInfo.getProcessInfo')) as { processInfo: ProcessInfo[] };
    const rss = processInfo.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + rssMb(p.id), 0);
    const { metrics } = await pageSession.send('Performance.getMetrics');
    const heap = (metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0) / 2 ** 20;
    peakRss = Math.max(peakRss, rss);
    peakHeap = Math.max(peakHeap, heap);
    return rss;
  };
  const loop = (async () => {
    while (running) {
      await sample();
      await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
    }
  })();
  return {
    sample,
    async stop() {
      running = false;
      await loop;
      return { peakRss, peakHeap };
    },
  };
}
