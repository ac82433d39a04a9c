#pragma once

// Marks the classes and functions libhalix-3d exports.
#define HALIX_3D_API __attribute__((visibility("default")))
