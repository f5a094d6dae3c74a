#pragma once

// Draw histories as the lotteries publish them, and hand-made ones in the
// same forms, for the tests of the history reader and of `kelvodrum history`.
// The published rows are copied as published (New York's Numbers and Win 4
// export, Texas's Pick 3 Day file).

#include <string>

namespace kelvodrum::testing {

inline const std::string newYorkHeader =
    "Draw Date,Midday Daily #,Midday Daily Sum,Evening Daily #,Evening Daily Sum,Midday Win 4 #,Midday Win 4 "
    "Sum,Evening Win 4 #,Evening Win 4 Sum,Midday Daily Booster,Evening Daily Booster,Midday Win 4 "
    "Booster,Evening Win 4 Booster";

inline const std::string newYorkPublishedRows =
    "08/05/2018,232,7,214,7,3156,15,3085,16,  ,  ,05,05\n"
    "01/05/2019,917,,891,,6285,,6772,,  ,  ,  ,\n";

inline const std::string texasPublishedRows =
    "Pick 3 Day,9,9,2013,3,9,8,20,\n"
    "Pick 3 Day,11,10,2007,2,0,9,,\n"
    "Pick 3 Day,11,12,2007,8,8,0,16,\n"
    "Pick 3 Day,4,29,2019,3,1,0,,7\n"
    "Pick 3 Day,10,21,2026,2,8,3,,9\n";

// A row of New York's export with the two draws given (empty for none) and
// the sums, Win 4 and booster cells empty.
inline std::string newYorkRow(const std::string& date, const std::string& midday,
                              const std::string& evening) {
    return date + "," + midday + ",," + evening + ",,,,,,,,,";
}

}  // namespace kelvodrum::testing
