// The messages between the sources (interface thread) and the analysis worker. The mono mix
// passes by ownership transfer: the page's copy is detached once posted.

import type { KeyEstimate, TempoEstimate } from './dsp';

export interface AnalysisRequest {
  job: number;
  /** The song's channels averaged to one, as every measurement starts. */
  mono: Float32Array;
  sampleRate: number;
  tempo: boolean;
  key: boolean;
}

/** The measurements asked for (absent when not asked), or why the job failed. */
export type AnalysisAnswer =
  | { job: number; tempo?: TempoEstimate | null; key?: KeyEstimate | null }
  | { job: number; failure: string };
