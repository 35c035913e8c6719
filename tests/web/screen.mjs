// Where the start screen's controls are on a 844 x 390 phone (CSS pixels): the interface
// is laid out on a 1920 x 1080 reference matched by height, so these follow from it.
export const startScreen = {
  accept: [501, 270],   // the consent dialog's Accept (first start only)
  playButton: [422, 237],
  settings: [809, 119],  // the gear; its panel opens below it
  sounds: [809, 169],
  music: [809, 214],
  // Accepts the consent dialog when it is up, taps Play; resolves to the stage_loaded line.
  async play(game) {
    await game.waitFor((l) => l.event === 'panel' && l.name === 'LoadingScreenPanel' && !l.shown, 20000);
    if (await game.waitFor((l) => l.event === 'panel' && l.name === 'Panel' && l.shown, 3000)) {
      await game.page.waitForTimeout(300);
      await game.tap(...this.accept);
      await game.waitFor((l) => l.event === 'panel' && l.name === 'Panel' && !l.shown, 10000);
    }
    for (let i = 0; i < 5; i++) {
      const from = game.lines.length;
      await game.tap(...this.playButton);
      const loaded = await game.waitFor((l) => l.event === 'stage_loaded', 8000, from);
      if (loaded) return loaded;
    }
    throw new Error('Play did not start a stage');
  },
};
