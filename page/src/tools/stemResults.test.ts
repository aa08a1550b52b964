import { describe, expect, it } from 'vitest';

import { stemPaths, stemTrackOrder } from './stemResults';

const root = '/home/u/Music/Kalvoren Stems';

describe('stemPaths', () => {
  it.each([
    [
      'four fast stems',
      { folder: `${root}/Song (4 stems fast)`, ext: 'wav' as const },
      'drums',
      'Stems/Song (4 stems fast)/drums.wav',
      `${root}/Song (4 stems fast)/drums.wav`,
    ],
    [
      'a fresh set beside an earlier one',
      { folder: `${root}/Song (4 stems) 2`, ext: 'wav' as const },
      'vocals',
      'Stems/Song (4 stems) 2/vocals.wav',
      `${root}/Song (4 stems) 2/vocals.wav`,
    ],
    [
      'MP3 stems keep their extension without a file list',
      { folder: `${root}/Song (4 stems, mp3)`, ext: 'mp3' as const },
      'bass',
      'Stems/Song (4 stems, mp3)/bass.mp3',
      `${root}/Song (4 stems, mp3)/bass.mp3`,
    ],
    [
      'two stems',
      { folder: `${root}/Song (vocals + instrumental)/`, ext: 'wav' as const },
      'instrumental',
      'Stems/Song (vocals + instrumental)/instrumental.wav',
      `${root}/Song (vocals + instrumental)/instrumental.wav`,
    ],
  ])('%s', (_, job, stem, libraryPath, serverPath) => {
    expect(stemPaths(job, stem)).toEqual({ libraryPath, serverPath });
  });

  it("takes the job's file list over the folder when it has the stem", () => {
    const job = { folder: `${root}/A (4 stems)`, ext: 'wav' as const, files: { vocals: '/elsewhere/vocals.wav' } };
    expect(stemPaths(job, 'vocals').serverPath).toBe('/elsewhere/vocals.wav');
  });
});

describe('stemTrackOrder', () => {
  it('puts the stems in colour order, unknown names last in the order given', () => {
    expect(stemTrackOrder(['drums', 'bass', 'other', 'vocals', 'guitar', 'piano'])).toEqual([
      'vocals',
      'drums',
      'bass',
      'other',
      'guitar',
      'piano',
    ]);
    expect(stemTrackOrder(['zither', 'instrumental', 'kazoo', 'vocals'])).toEqual([
      'vocals',
      'instrumental',
      'zither',
      'kazoo',
    ]);
  });
});
