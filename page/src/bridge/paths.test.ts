import { describe, expect, it } from 'vitest';

import { basename, dirname, join } from './paths';

describe('path text', () => {
  it.each([
    ['/home/me/Music/song.mp3', '/home/me/Music', 'song.mp3'],
    ['C:\\Users\\me\\Music\\song.mp3', 'C:\\Users\\me\\Music', 'song.mp3'],
    ['C:\\Users\\me/Music\\song.mp3', 'C:\\Users\\me/Music', 'song.mp3'],
    ['/home/me/Music/', '/home/me/Music', 'Music'],
    ['song.mp3', 'song.mp3', 'song.mp3'],
    ['/', '', '/'],
    ['', '', ''],
  ])('%s has the folder %s and the name %s', (path, folder, name) => {
    expect(dirname(path)).toBe(folder);
    expect(basename(path)).toBe(name);
  });

  it('joins with the separator the folder already uses', () => {
    expect(join('/home/me/Music', 'a.wav')).toBe('/home/me/Music/a.wav');
    expect(join('C:\\Music', 'a.wav')).toBe('C:\\Music\\a.wav');
    expect(join('', 'a.wav')).toBe('/a.wav');
  });
});
