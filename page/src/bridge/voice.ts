// The page's voice tool functions. Each tool call sends the vocal's WAV bytes and answers when
// the tool has finished; `progress` tells how far the running tool is meanwhile.

import { asToolStatus, type ToolStatus } from './addons';
import { asText, isRecord, wrongAnswer } from './answers';
import type { FileData } from './files';
import { encodeHeaders, type Commands } from './transport';

export type VoiceScale = 'major' | 'minor' | 'chromatic';

/** Whether the voice changer can run. */
export type VoiceStatus = ToolStatus<'voice'>;

export interface VoiceModel {
  /** The model's folder name in the voices folder. */
  readonly name: string;
  /** It has an index file. */
  readonly index: boolean;
}

export interface ConvertOptions {
  readonly model: string;
  /** Whole semitones, -24 to 24. */
  readonly pitch?: number;
  readonly indexRate?: number;
  readonly protect?: number;
  readonly name?: string;
  /** The song's stems folder, so that the result sits beside its stems. */
  readonly folder?: string;
}

export interface AutotuneOptions {
  /** Pitch class, 0 (C) to 11 (B). */
  readonly key?: number;
  readonly scale?: VoiceScale;
  readonly speed?: number;
  readonly smooth?: number;
  readonly polish?: boolean;
  readonly label?: string;
  readonly name?: string;
  readonly folder?: string;
}

export interface HarmonyOptions {
  readonly key?: number;
  readonly scale?: VoiceScale;
  /** "3up", "5down", "dbl"… */
  readonly voices?: readonly string[];
  readonly looseness?: number;
  readonly name?: string;
  readonly folder?: string;
}

export interface ToolOptions {
  readonly tool: 'cleanup' | 'notes';
  readonly args?: readonly string[];
  /** "json" only reports and writes no file. */
  readonly mode?: 'file' | 'json';
  readonly name?: string;
  readonly suffix?: string;
  readonly folder?: string;
}

/** A file a tool wrote. */
export interface ToolFile {
  readonly path: string;
}

/** What the harmony maker reports: one file per voice. */
export interface HarmonyResult {
  readonly files: readonly { readonly voice: string; readonly label: string; readonly path: string }[];
  readonly [key: string]: unknown;
}

export interface ToolResult {
  /** The file written; null when the tool only reported. */
  readonly path: string | null;
  /** The tool's own report. */
  readonly done: unknown;
}

export interface VoiceFunctions {
  status(): Promise<VoiceStatus>;
  models(): Promise<VoiceModel[]>;
  /** Adds a model file (and its index file) as a voice model; answers the model's name. */
  addModel(pth: string, index: string | null, name: string): Promise<string>;
  /** The running tool's progress, 0 to 1. */
  progress(): Promise<number>;
  convert(data: FileData, options: ConvertOptions): Promise<ToolFile>;
  autotune(data: FileData, options?: AutotuneOptions): Promise<ToolFile>;
  harmony(data: FileData, options?: HarmonyOptions): Promise<HarmonyResult>;
  tool(data: FileData, options: ToolOptions): Promise<ToolResult>;
}

function asModels(value: unknown): VoiceModel[] {
  const isModel = (m: unknown) => isRecord(m) && typeof m.name === 'string' && typeof m.index === 'boolean';
  if (!Array.isArray(value) || !value.every(isModel)) wrongAnswer('voice_models', value, 'a list of voice models');
  return value as VoiceModel[];
}

function asToolFile(value: unknown, command: string): ToolFile {
  if (!isRecord(value) || typeof value.path !== 'string') wrongAnswer(command, value, 'a file');
  return value as unknown as ToolFile;
}

function asHarmony(value: unknown): HarmonyResult {
  const isFile = (f: unknown) =>
    isRecord(f) && typeof f.voice === 'string' && typeof f.label === 'string' && typeof f.path === 'string';
  if (!isRecord(value) || !Array.isArray(value.files) || !value.files.every(isFile)) {
    wrongAnswer('voice_harmony', value, 'a list of harmony files');
  }
  return value as unknown as HarmonyResult;
}

function asToolResult(value: unknown): ToolResult {
  if (!isRecord(value) || !(typeof value.path === 'string' || value.path === null) || !('done' in value)) {
    wrongAnswer('voice_tool', value, 'a tool result');
  }
  return value as unknown as ToolResult;
}

export function voiceFunctions(transport: Commands): VoiceFunctions {
  return {
    status: async () => asToolStatus<'voice'>(await transport.call('voice_status'), 'voice_status'),
    models: async () => asModels(await transport.call('voice_models')),
    addModel: async (pth, index, name) =>
      asText(await transport.call('voice_add_model', { pth, index, name }), 'voice_add_model'),
    progress: async () => {
      const progress = await transport.call('voice_progress');
      if (typeof progress !== 'number') wrongAnswer('voice_progress', progress, 'a number');
      return progress;
    },
    convert: async (data, o) => {
      const sent = encodeHeaders({
        model: o.model,
        pitch: o.pitch,
        index_rate: o.indexRate,
        protect: o.protect,
        name: o.name,
        folder: o.folder,
      });
      return asToolFile(await transport.callRaw('voice_convert', data, sent), 'voice_convert');
    },
    autotune: async (data, o = {}) => {
      const sent = encodeHeaders({
        key: o.key,
        scale: o.scale,
        speed: o.speed,
        smooth: o.smooth,
        polish: o.polish,
        label: o.label,
        name: o.name,
        folder: o.folder,
      });
      return asToolFile(await transport.callRaw('voice_autotune', data, sent), 'voice_autotune');
    },
    harmony: async (data, o = {}) => {
      const sent = encodeHeaders({
        key: o.key,
        scale: o.scale,
        voices: o.voices,
        looseness: o.looseness,
        name: o.name,
        folder: o.folder,
      });
      return asHarmony(await transport.callRaw('voice_harmony', data, sent));
    },
    tool: async (data, o) => {
      const sent = encodeHeaders({
        tool: o.tool,
        args: JSON.stringify(o.args ?? []),
        mode: o.mode ?? 'file',
        name: o.name ?? 'vocal',
        suffix: o.suffix ?? 'clean',
        folder: o.folder ?? '',
      });
      return asToolResult(await transport.callRaw('voice_tool', data, sent));
    },
  };
}
