function (t, fb, first) {
    // 320 x 200 palette indices, row by row. Globals survive restarts; `first` is true on the
    // first frame after every (re)start.
    var w = 320, h = 200;
    if (typeof egaSine === 'undefined') {
        egaSine = [];
        for (var i = 0; i < 256; i++) {
            egaSine[i] = Math.round(64 + 63 * Math.sin(i * Math.PI / 128));
        }
        // Blues, cyans and whites, then back down: the plasma's colour ramp.
        egaRamp = [1, 1, 9, 9, 3, 11, 11, 15, 15, 11, 11, 3, 9, 9, 1, 1];
        egaRows = [];
        egaColumns = [];
    }
    if (first) {
        egaBall = { x: 40, y: 50, dx: 97, dy: 61 };
    }
    var k = Math.floor(t * 40);
    for (var x = 0; x < w; x++) {
        egaColumns[x] = egaSine[(x * 2 + k) & 255] + egaSine[(x * 3 - k * 2) & 255];
    }
    for (var y = 0; y < h; y++) {
        egaRows[y] = egaSine[(y * 3 + k * 3) & 255] + egaSine[(y + k) & 255];
    }
    var o = 0;
    for (y = 0; y < h; y++) {
        var row = egaRows[y];
        for (x = 0; x < w; x++) {
            fb[o++] = egaRamp[((egaColumns[x] + row) >> 4) & 15];
        }
    }
    // A yellow ball with a red rim bouncing over the plasma, moved by the part's time.
    var bx = 160 + Math.round(130 * Math.sin(t * 1.3));
    var by = 100 + Math.round(70 * Math.abs(Math.cos(t * 2.1))) - 35;
    for (var dy = -14; dy <= 14; dy++) {
        for (var dx = -14; dx <= 14; dx++) {
            var d = dx * dx + dy * dy;
            if (d <= 196) {
                fb[(by + dy) * w + bx + dx] = d > 140 ? 4 : (d < 20 ? 15 : 14);
            }
        }
    }
    return 0;
}
