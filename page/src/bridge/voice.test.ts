import { describe, expect, it } from 'vitest';

import { addonFunctions } from './addons';
import { recordingTransport } from './testing/recordingTransport';
import { voiceFunctions } from './voice';

/** The voice functions on a transport that records each command and answers `answer`. */
function recording(answer: unknown) {
  const { transport, sent } = recordingTransport(answer);
  return { sent, voice: voiceFunctions(transport) };
}

const vocal = new Uint8Array([82, 73, 70, 70]);

describe('the voice functions', () => {
  it('send only the options given, as the host reads them: percent-encoded text, decimal numbers, 1 or 0', async () => {
    const { sent, voice } = recording({ path: '/m/Voice/x.wav' });
    await voice.convert(vocal, { model: 'Anna B', pitch: -12, indexRate: 0.75, name: 'Lead: 100%' });
    await voice.convert(vocal, { model: 'Anna' });
    await voice.autotune(vocal, {
      key: 11,
      scale: 'minor',
      speed: 12.5,
      polish: false,
      label: 'B minor',
      folder: '/m/Song (4 stems)',
    });
    await voice.autotune(vocal);
    expect(sent.map((s) => s.headers)).toEqual([
      { model: 'Anna%20B', pitch: '-12', index_rate: '0.75', name: 'Lead%3A%20100%25' },
      { model: 'Anna' },
      {
        key: '11',
        scale: 'minor',
        speed: '12.5',
        polish: '0',
        label: 'B%20minor',
        folder: '%2Fm%2FSong%20(4%20stems)',
      },
      {},
    ]);
    expect(sent.map((s) => s.command)).toEqual(['voice_convert', 'voice_convert', 'voice_autotune', 'voice_autotune']);
  });

  it('send harmony voices as a comma list and tool arguments as a JSON list, with the tool defaults', async () => {
    const files = { files: [{ voice: '3up', label: '3rd above', path: '/m/Harmonies/v - 3up.wav' }] };
    const harmony = recording(files);
    expect(await harmony.voice.harmony(vocal, { scale: 'major', voices: ['3up', '5down'], looseness: 50 })).toEqual(
      files,
    );
    expect(harmony.sent[0]!.headers).toEqual({ scale: 'major', voices: '3up%2C5down', looseness: '50' });

    const tool = recording({ path: null, done: { notes: [] } });
    expect(await tool.voice.tool(vocal, { tool: 'notes', mode: 'json', args: ['--hop', '0.01'] })).toEqual({
      path: null,
      done: { notes: [] },
    });
    await tool.voice.tool(vocal, { tool: 'cleanup' });
    expect(tool.sent.map((s) => s.headers)).toEqual([
      {
        tool: 'notes',
        args: encodeURIComponent('["--hop","0.01"]'),
        mode: 'json',
        name: 'vocal',
        suffix: 'clean',
        folder: '',
      },
      { tool: 'cleanup', args: encodeURIComponent('[]'), mode: 'file', name: 'vocal', suffix: 'clean', folder: '' },
    ]);
  });

  it('ask for models, progress and a new model with named arguments', async () => {
    const models = recording([{ name: 'Anna', index: true }]);
    expect(await models.voice.models()).toEqual([{ name: 'Anna', index: true }]);
    const added = recording('Anna 2');
    expect(await added.voice.addModel('/d/anna.pth', null, 'Anna')).toBe('Anna 2');
    expect(added.sent).toEqual([
      { command: 'voice_add_model', args: { pth: '/d/anna.pth', index: null, name: 'Anna' } },
    ]);
    expect(await recording(0.25).voice.progress()).toBe(0.25);
  });

  it('refuse answers that are not what the command promises, naming the value', async () => {
    await expect(recording({ path: 3 }).voice.convert(vocal, { model: 'A' })).rejects.toThrow(
      'voice_convert answered {"path":3}, not a file',
    );
    await expect(recording([{ name: 'A' }]).voice.models()).rejects.toThrow('not a list of voice models');
    await expect(recording({ files: [{ voice: '3up' }] }).voice.harmony(vocal)).rejects.toThrow(
      'not a list of harmony files',
    );
    await expect(recording({ path: null }).voice.tool(vocal, { tool: 'notes' })).rejects.toThrow('not a tool result');
    await expect(recording('0.5').voice.progress()).rejects.toThrow(TypeError);
    await expect(recording({ reason: 'x' }).voice.status()).rejects.toThrow(
      'voice_status answered {"reason":"x"}, not a status',
    );
  });
});

describe('the add-on functions', () => {
  it('install by kind and answer the bytes the removal freed', async () => {
    const sent: unknown[] = [];
    const answers: unknown[] = [null, 1610612736, '5'];
    const addons = addonFunctions({
      call: (command, args) => {
        sent.push([command, args]);
        return Promise.resolve(answers.shift());
      },
    });
    await addons.install('voice');
    expect(await addons.remove()).toBe(1610612736);
    await expect(addons.remove()).rejects.toThrow('addons_remove answered "5", not a number');
    expect(sent).toEqual([
      ['addons_install', { kind: 'voice' }],
      ['addons_remove', undefined],
      ['addons_remove', undefined],
    ]);
  });
});
