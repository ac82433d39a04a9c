// Prints the program folder as File sees it; the tests copy this program elsewhere and run it.

#include <Halix/System/File.h>

#include <iostream>

int main()
{
    std::cout << Halix::File::getBasePath() << '\n' << Halix::File::getPreferencesPath() << '\n';
    return 0;
}
