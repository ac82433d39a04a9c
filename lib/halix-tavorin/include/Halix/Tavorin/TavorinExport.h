#pragma once

// Marks the classes and functions libhalix-tavorin exports to the program and its parts.
#define HALIX_TAVORIN_API __attribute__((visibility("default")))
