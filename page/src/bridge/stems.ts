// The page's stem-separation functions: the host runs the separation tool as a job, which the
// page polls until it is done and then fetches each stem's bytes.

import { asToolStatus, type ToolStatus } from './addons';
import { asBytes, isRecord, wrongAnswer } from './answers';
import type { FileData } from './files';
import { encodeHeaders, type Commands } from './transport';

/** "2" vocals + instrumental, "4" four stems, "4fast" four stems with the faster model, "6" six stems. */
export type StemMode = '2' | '4' | '4fast' | '6';
export type StemFormat = 'wav' | 'mp3';
export type StemJobState = 'queued' | 'running' | 'done' | 'error';

/** A separation job as the host reports it; absent keys have nothing to say yet. */
export interface StemJob {
  readonly id: string;
  /** The song name as the page sent it. */
  readonly name: string;
  readonly mode: string;
  readonly label: string;
  readonly state: StemJobState;
  /** 0 to 1. */
  readonly progress: number;
  /** The stems made, in the tool's order. */
  readonly stems?: readonly string[];
  readonly folder?: string;
  /** Stem name → full path of its file, once done. */
  readonly files?: Readonly<Record<string, string>>;
  /** What the separation runs on, as the tool reports it. */
  readonly device?: string;
  readonly error?: string;
  /** An earlier result was reused. */
  readonly cached: boolean;
  readonly ext: StemFormat;
  /** Reused results only: when the first stem was written (ms since 1970), null when unknown. */
  readonly created?: number | null;
}

/** Whether separation can run. */
export type StemsStatus = ToolStatus<'stems'>;

export interface StemFunctions {
  status(): Promise<StemsStatus>;
  /** Sends the song's WAV bytes; answers a queued job, or a done one when an earlier result is reused. */
  separate(data: FileData, mode: StemMode, name: string, format?: StemFormat, fresh?: boolean): Promise<StemJob>;
  /** An earlier result for the WAV bytes with this SHA-1 digest (40 lower-case hex digits), or null. */
  lookup(digest: string, mode: StemMode, name: string, format: StemFormat): Promise<StemJob | null>;
  job(id: string): Promise<StemJob>;
  /** The bytes of one stem of a done job. */
  file(id: string, stem: string): Promise<ArrayBuffer>;
}

const JOB_STATES: readonly string[] = ['queued', 'running', 'done', 'error'] satisfies StemJobState[];

function asJob(value: unknown, command: string): StemJob {
  if (
    !isRecord(value) ||
    typeof value.id !== 'string' ||
    typeof value.state !== 'string' ||
    !JOB_STATES.includes(value.state) ||
    typeof value.progress !== 'number'
  ) {
    wrongAnswer(command, value, 'a stem job');
  }
  return value as unknown as StemJob;
}

export function stemFunctions(transport: Commands): StemFunctions {
  return {
    status: async () => asToolStatus<'stems'>(await transport.call('stems_status'), 'stems_status'),
    separate: async (data, mode, name, format = 'wav', fresh = false) => {
      const headers = encodeHeaders({ mode, name, format, fresh });
      return asJob(await transport.callRaw('stems_separate', data, headers), 'stems_separate');
    },
    lookup: async (digest, mode, name, format) => {
      const answer = await transport.call('stems_lookup', { digest, mode, name, format });
      return answer === null ? null : asJob(answer, 'stems_lookup');
    },
    job: async (id) => asJob(await transport.call('stems_job', { id }), 'stems_job'),
    file: async (id, stem) => asBytes(await transport.call('stems_file', { id, stem }), 'stems_file'),
  };
}
