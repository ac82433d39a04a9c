/*
 * Builds a JSON tree with the requested number of demo parts and keeps both the tree and its
 * pretty text, so benchmarks can time parsing the text or writing the tree. Every number and flag
 * comes from one pseudo-random sequence. That sequence starts from a fixed seed and is drawn in a
 * fixed order: all parts first, then the general section. So the same part count gives the same
 * document on every run.
 */
#pragma once

// Benchmark support: a deterministic demo-like JSON document (nested part objects, keyframe
// arrays of numbers, names and texts) of any number of parts, about 11 kB of pretty text each.

#include <Halix/System/JSONValue.h>

#include <cstdint>
#include <memory>
#include <string>

class DemoLikeDocument {
public:
    // Parts per megabyte of pretty text, for sizing a document.
    static constexpr int partsPerMegabyte = 92;

    explicit DemoLikeDocument(int partCount)
    {
        JSONArray parts;
        for (int i = 0; i < partCount; ++i) {
            parts.push_back(demoPart(i));
        }
        JSONObject general;
        general[L"title"] = new JSONValue(L"Benchmark");
        general[L"targetFps"] = new JSONValue(60);
        general[L"resolution"] = numberArray(2, 1920.0);
        JSONObject root;
        root[L"format"] = new JSONValue(L"Tavorin04");
        root[L"general"] = new JSONValue(general);
        root[L"demoparts"] = new JSONValue(parts);
        tree = std::make_unique<JSONValue>(root);
        const std::wstring wide = tree->Stringify(true);
        // Each wide character is copied into one char, so text.size() equals the wide string's
        // length.
        text.assign(wide.begin(), wide.end());  // the writer's output is ASCII
    }

    std::unique_ptr<JSONValue> tree;
    std::string text;  // UTF-8 bytes as a saved file holds them

private:
    // A linear congruential generator: every run measures the same document.
    double next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 24 bits of the state and divides by 2^24, giving a value in [0, 1).
        return static_cast<double>(state >> 40) / static_cast<double>(1ull << 24);
    }
    // Truncates next() * limit, so the result lies in 0..limit-1; for example, nextInt(5) is 0..4
    // and always indexes the five types.
    int nextInt(int limit) { return static_cast<int>(next() * limit); }

    JSONValue* numberArray(int count, double scale)
    {
        JSONArray items;
        for (int i = 0; i < count; ++i) {
            items.push_back(new JSONValue(next() * scale));
        }
        return new JSONValue(items);
    }

    JSONValue* keyframes()
    {
        JSONArray keys;
        double seconds = 0.0;
        for (int i = 0; i < 12; ++i) {
            // Each step adds between 0.25 and just under 1.25 seconds, so key times strictly
            // increase and the twelfth key falls between 3 and 15 seconds.
            seconds += 0.25 + next();
            JSONObject key;
            key[L"seconds"] = new JSONValue(seconds);
            key[L"value"] = numberArray(3, 10.0);
            key[L"control1"] = numberArray(3, 1.0);
            key[L"control2"] = numberArray(3, 1.0);
            keys.push_back(new JSONValue(key));
        }
        JSONObject track;
        track[L"easingType"] = new JSONValue(L"EaseInOut");
        track[L"interpolationType"] = new JSONValue(L"CubicBezier");
        // The flag costs one draw, so each track draws 12 × 10 + 1 = 121 values.
        track[L"looping"] = new JSONValue(next() < 0.5);
        track[L"data"] = new JSONValue(keys);
        return new JSONValue(track);
    }

    // Each part draws 282 values in this order: 4 for colour, 121 for each of the two tracks, 32
    // samples, 1 flag and 3 integers.
    JSONValue* demoPart(int index)
    {
        static const wchar_t* const types[] = {L"halix.shadertoy", L"halix.imageviewer", L"halix.text",
                                               L"halix.particles", L"halix.object3d"};
        JSONObject params;
        // index % 37 cycles through 37 shader names; part 40 uses effect_3.
        params[L"shader"] = new JSONValue(L"shaders/effect_" + std::to_wstring(index % 37) + L".frag");
        params[L"color"] = numberArray(4, 1.0);
        params[L"position"] = keyframes();
        params[L"rotation"] = keyframes();
        params[L"text"] = new JSONValue(L"Greetings to everyone at the party \u00e9\u00f1 \"quoted\"\tline " +
                                        std::to_wstring(index));
        params[L"samples"] = numberArray(32, 1000.0);
        params[L"enabled"] = new JSONValue(next() < 0.8);
        params[L"camera"] = new JSONValue();

        JSONObject part;
        part[L"name"] = new JSONValue(L"part " + std::to_wstring(index));
        // Durations fall in 4..13 and priorities in 0..7. Parts start 2.5 seconds apart, so part 3
        // starts at 7.5.
        part[L"type"] = new JSONValue(types[nextInt(5)]);
        part[L"start"] = new JSONValue(index * 2.5);
        part[L"duration"] = new JSONValue(4 + nextInt(10));
        part[L"priority"] = new JSONValue(nextInt(8));
        part[L"params"] = new JSONValue(params);
        return new JSONValue(part);
    }

    std::uint64_t state = 42;
};
