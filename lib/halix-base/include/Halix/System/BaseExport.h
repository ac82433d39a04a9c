#pragma once

// Marks the classes and functions libhalix-base exports. Everything else is hidden, so each
// library that compiles the header-only code keeps its own copy (one Logger per library).
#define HALIX_BASE_API __attribute__((visibility("default")))
