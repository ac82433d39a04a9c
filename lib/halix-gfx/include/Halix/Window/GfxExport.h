#pragma once

// Marks the classes and functions libhalix-gfx exports. Interfaces whose code is all inline carry
// it too, so that every library and program shares one type identity for them.
#define HALIX_GFX_API __attribute__((visibility("default")))
