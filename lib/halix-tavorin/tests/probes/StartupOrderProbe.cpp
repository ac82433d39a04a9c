// Linked as one program from object files, the demo settings' before the named-colour table's, so
// that the settings' static initialiser asks for a colour before the colour file's own statics are
// initialised. Exits 0 when every colour is right; the sanitizer build also reports a table that
// was built and then constructed over (leaked).

#include <Halix/Image/ColorGenerator.h>
#include <Halix/Tavorin/Settings/TavorinDemoGeneralSettings.h>

#include <iostream>

namespace {

bool expectColor(const char* what, const Halix::RgbaColorf& actual, int red, int green, int blue)
{
    const bool same = actual.r == red / 255.0f && actual.g == green / 255.0f && actual.b == blue / 255.0f &&
                      actual.a == 1.0f;
    if (!same) {
        std::cerr << what << ": (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                  << "), expected (" << red << ", " << green << ", " << blue << ") / 255, opaque\n";
    }
    return same;
}

} // namespace

int main()
{
    using Halix::ColorGenerator;
    using Halix::ColorRgb;
    // Filled by the settings file's static initialiser.
    const Halix::TavorinDemoGeneralSettings settings;
    bool ok = expectColor("default border colour", settings.borderColor, 0, 0, 0);
    ok = expectColor("tomato", ColorGenerator::getColor(ColorRgb::tomato), 255, 99, 71) && ok;
    ok = expectColor("blenderbackground", ColorGenerator::getColor(ColorRgb::blenderbackground), 57, 57, 57) && ok;
    ColorGenerator::setupColors();
    ok = expectColor("yellowgreen after a rebuild", ColorGenerator::getColor(ColorRgb::yellowgreen), 154, 205, 50) &&
         ok;
    return ok ? 0 : 1;
}
