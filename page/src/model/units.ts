// The editor counts time in three units that its formulas mix one line after another: beats of
// the timeline, seconds of the timeline (from the start of the song), and seconds inside an audio
// file. A value that carries its unit (a field, a conversion's result) cannot be passed where
// another unit is expected; plain numbers and arithmetic results pass anywhere, so call sites stay
// plain arithmetic.

declare const unit: unique symbol;

/** Timeline beats. */
export type Beats = number & { readonly [unit]?: 'beats' };
/** Seconds of the timeline, from beat 0. */
export type Sec = number & { readonly [unit]?: 'timeline seconds' };
/** Seconds inside an audio file. */
export type FileSec = number & { readonly [unit]?: 'file seconds' };
