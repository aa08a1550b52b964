// The reverb's room: decaying noise that darkens as it fades, one uncorrelated channel per side
// so the room sounds wide. Made once per sample rate and size and shared by every track.

/** Silence before the room answers, seconds. */
const PRE_DELAY = 0.012;
/** The tail falls by 60 dB (e^−6.9) over the room's size. */
const DECAY = 6.9;
/** The noise's low-pass coefficient runs from bright to dark over the tail. */
const BRIGHT_START = 0.9;
const DARKENING = 0.75;

/**
 * One channel of the room: `floor(sr × 0.012)` samples of silence, then `floor(sr × size)`
 * samples of noise from `random` (uniform in 0 … 1).
 */
export function roomChannel(sr: number, size: number, random: () => number = Math.random): Float32Array<ArrayBuffer> {
  const lead = Math.floor(sr * PRE_DELAY);
  const len = Math.floor(sr * size);
  const data = new Float32Array(lead + len);
  let lp = 0;
  for (let i = 0; i < len; i++) {
    const p = i / len;
    lp += (BRIGHT_START - DARKENING * p) * (random() * 2 - 1 - lp);
    data[lead + i] = lp * Math.exp(-DECAY * p);
  }
  return data;
}

const rooms = new Map<string, AudioBuffer>();

/** The 2-channel impulse response of a room of `size` seconds at the graph's sample rate. */
export function impulse(ctx: BaseAudioContext, size: number): AudioBuffer {
  const sized = size.toFixed(2);
  const key = `${ctx.sampleRate}|${sized}`;
  let room = rooms.get(key);
  if (!room) {
    const left = roomChannel(ctx.sampleRate, Number(sized));
    room = ctx.createBuffer(2, left.length, ctx.sampleRate);
    room.copyToChannel(left, 0);
    room.copyToChannel(roomChannel(ctx.sampleRate, Number(sized)), 1);
    rooms.set(key, room);
  }
  return room;
}

// A convolver takes its room apart into FFT partitions on the interface thread when it is given
// the room: tens of milliseconds for a room of seconds, far more than a restart of playback may
// take. So a fresh convolver per reverb is made ahead, one per idle turn after each live start,
// and the next graph takes it. Every graph still gets new nodes: no tail carries over.
const stocks = new WeakMap<BaseAudioContext, Map<string, ConvolverNode[]>>();
let stocking: ReturnType<typeof setTimeout> | null = null;

function loadedConvolver(ctx: BaseAudioContext, size: number): ConvolverNode {
  const conv = ctx.createConvolver();
  conv.buffer = impulse(ctx, size);
  return conv;
}

/** A fresh convolver holding the room of `size` seconds: one made ahead, else a new one. */
export function roomConvolver(ctx: BaseAudioContext, size: number): ConvolverNode {
  return stocks.get(ctx)?.get(size.toFixed(2))?.pop() ?? loadedConvolver(ctx, size);
}

/**
 * Has a fresh convolver ready for each of `sizes` (one per reverb, sizes may repeat), made in
 * idle turns; spares of rooms no longer asked for are let go.
 */
export function stockRooms(ctx: BaseAudioContext, sizes: readonly number[]): void {
  const wanted = new Map<string, number>();
  for (const size of sizes) wanted.set(size.toFixed(2), (wanted.get(size.toFixed(2)) ?? 0) + 1);
  const stock = stocks.get(ctx) ?? new Map<string, ConvolverNode[]>();
  stocks.set(ctx, stock);
  for (const key of stock.keys()) if (!wanted.has(key)) stock.delete(key);
  if (stocking !== null) clearTimeout(stocking);
  const next = (): void => {
    stocking = null;
    for (const [key, count] of wanted) {
      const ready = stock.get(key) ?? [];
      stock.set(key, ready);
      if (ready.length < count) {
        ready.push(loadedConvolver(ctx, Number(key)));
        stocking = setTimeout(next, 0);
        return;
      }
    }
  };
  stocking = setTimeout(next, 0);
}
