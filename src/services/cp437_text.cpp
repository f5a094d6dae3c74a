#include "services/cp437_text.h"

namespace kelvodrum {

// The seven letters are the ones the program has always upper-cased. Code
// page 437 has one more pair, ae (145) and AE (146), which the rule leaves
// alone on purpose: report names typed with it have always been written with
// the small letter, and upper-casing it now would name another file.
std::string toUpper(std::string_view text) {
    std::string upper(text);
    for (char& byte : upper) {
        const auto code = static_cast<unsigned char>(byte);
        unsigned char capital = code;
        if (code >= 'a' && code <= 'z') {
            capital = static_cast<unsigned char>(code - 'a' + 'A');
        } else {
            switch (code) {
                case 132:  // a with diaeresis
                    capital = 142;
                    break;
                case 148:  // o with diaeresis
                    capital = 153;
                    break;
                case 129:  // u with diaeresis
                    capital = 154;
                    break;
                case 130:  // e with acute
                    capital = 144;
                    break;
                case 164:  // n with tilde
                    capital = 165;
                    break;
                case 134:  // a with ring
                    capital = 143;
                    break;
                case 135:  // c with cedilla
                    capital = 128;
                    break;
                default:
                    break;
            }
        }
        byte = static_cast<char>(capital);
    }
    return upper;
}

}  // namespace kelvodrum
