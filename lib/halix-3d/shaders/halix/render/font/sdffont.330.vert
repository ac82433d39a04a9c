#version 330 core
// aPosition: layout position in atlas pixels (x, y down) and the baseline y of the glyph's line.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform float uItalic;

out vec2 vUv;
out vec2 vLocal;

void main()
{
    vUv = aUv;
    vLocal = aPosition.xy;
    // Italic: shear by the height above the baseline; callers pass -tan(slant), so a positive
    // slant leans the glyphs to the right.
    float x = aPosition.x - uItalic * (aPosition.z - aPosition.y);
    gl_Position = projection * view * model * vec4(x, aPosition.y, 0.0, 1.0);
}
