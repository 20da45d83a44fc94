#pragma once

#include <cstdlib>

// Text is measured with the faces fontconfig finds, and a machine may have
// other faces under the same family names (a newer Liberation beside the
// one the packages bring) or other faces for what a family lacks. The
// tests see only the faces of the packages they list, through their own
// font configuration (tests/data/fonts/fonts.conf), whatever else is
// installed and however the machine's user has set fontconfig up. Called
// before anything reads the configuration.
inline void useTheTestFonts()
{
    setenv("FONTCONFIG_FILE", QRV_TEST_FONTS_CONF, 1);
}
