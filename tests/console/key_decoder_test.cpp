/*
 * Tests the key decoder, which turns raw terminal bytes, each fed with a timestamp, into keys.
 * Each key is either one byte or a zero byte followed by a scan code. The helpers feed chunks and
 * collect keys with take, and a last take a second later lets any pending Esc or partial sequence
 * time out. A parameterised table checks every byte string both whole and split into single bytes.
 * Separate tests drive the timing of a lone Esc, reset, runaway sequences past the length limit,
 * and random input. The calls always come in feed and take pairs on one decoder, and take appends
 * to a deque the caller owns.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace kelvodrum {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<std::string>;

// Builds the two-byte form of an extended key: a zero byte, then the scan code. For example,
// ext(72) is the two bytes 0 and 72, which is what up below stands for.
std::string ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
// Gives a one-byte key for a code. It is used where the expected byte is a control code or lies
// above 127, as in byte(130) for the e_acute case.
std::string byte(int code) { return std::string(1, static_cast<char>(code)); }

const std::string esc = "\x1b";
// Named expected outputs: each is just ext of the scan code shown, so a table row reads as the key
// it should give.
const std::string f1 = ext(59), f3 = ext(61), f5 = ext(63), f10 = ext(68), f11 = ext(87), f12 = ext(88);
const std::string home = ext(71), up = ext(72), pageUp = ext(73), left = ext(75), right = ext(77);
const std::string end = ext(79), down = ext(80), pageDown = ext(81), insert = ext(82), del = ext(83);

// Feeds the chunks one after another at the same moment, then lets the
// sequence timeout pass.
Keys decodeChunks(const std::vector<std::string>& chunks) {
    // A fresh decoder on every call, so a partial sequence left by one case cannot reach the next.
    KeyDecoder decoder;
    std::deque<std::string> keys;
    for (const std::string& chunk : chunks) {
        // Every chunk is fed and taken at time zero, so no timeout can fire between chunks. The
        // splits test only how reads break the bytes, not timing.
        decoder.feed(chunk, milliseconds{0});
        decoder.take(milliseconds{0}, keys);
    }
    // 1000 ms is far past the sequence timeout. This take turns a trailing lone Esc into a key and
    // drops an unfinished sequence, as lone_esc and cut_off_csi expect.
    decoder.take(milliseconds{1000}, keys);
    // Copied into a vector so results compare directly with Keys literals.
    return Keys(keys.begin(), keys.end());
}

Keys decode(const std::string& bytes) { return decodeChunks({bytes}); }

// name becomes the gtest name of the instance through the lambda at the end of the table, so it
// may hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
};

class DecoderTable : public ::testing::TestWithParam<Case> {};

// Each case runs twice, fed whole and fed one byte per chunk. The decoder must give the same keys
// however the reads split a sequence, a UTF-8 character included.
TEST_P(DecoderTable, DecodesWholeAndSplitIntoEveryByte) {
    const Case& c = GetParam();
    EXPECT_EQ(decode(c.bytes), c.keys) << "fed whole";
    std::vector<std::string> oneByteEach;
    for (char b : c.bytes) oneByteEach.emplace_back(1, b);
    EXPECT_EQ(decodeChunks(oneByteEach), c.keys) << "fed one byte at a time";
}

// The rows pin the mappings. Modifiers such as ;5 and the rxvt $ and ^ endings are dropped, so
// f10_ctrl gives plain f10. Byte 0x7f and Ctrl+H both become byte 8. Reports such as focus, mouse,
// cursor position and device attributes, and string sequences such as OSC, DCS and APC, give no
// key, but the byte after them still does. Paste markers vanish while the pasted text comes
// through.
INSTANTIATE_TEST_SUITE_P(
    Keys, DecoderTable,
    ::testing::Values(
        // Plain bytes.
        Case{"letter", "g", {"g"}}, Case{"enter", "\r", {"\r"}}, Case{"line_feed", "\n", {"\n"}},
        Case{"delete_byte_is_backspace", "\x7f", {byte(8)}}, Case{"ctrl_h_is_backspace", "\x08", {byte(8)}},
        Case{"ctrl_c", "\x03", {byte(3)}}, Case{"tab", "\t", {"\t"}},
        Case{"nul_is_ctrl_2", std::string(1, '\0'), {ext(3)}}, Case{"several", "x\x1b[Ay", {"x", up, "y"}},
        // Function keys in the forms of the common terminals.
        Case{"f1_ss3", esc + "OP", {f1}}, Case{"f3_ss3", esc + "OR", {f3}},
        Case{"f1_rxvt", esc + "[11~", {f1}}, Case{"f1_linux", esc + "[[A", {f1}},
        Case{"f5_linux", esc + "[[E", {f5}}, Case{"f1_xterm_modified", esc + "[1;2P", {f1}},
        Case{"f5", esc + "[15~", {f5}}, Case{"f5_shifted", esc + "[15;2~", {f5}},
        Case{"f10", esc + "[21~", {f10}}, Case{"f10_ctrl", esc + "[21;5~", {f10}},
        Case{"f10_rxvt_shift", esc + "[21$", {f10}}, Case{"f10_rxvt_ctrl", esc + "[21^", {f10}},
        Case{"f11", esc + "[23~", {f11}}, Case{"f12", esc + "[24~", {f12}},
        Case{"f13_and_up_no_key", esc + "[25~" + esc + "[34~", {}},
        // Cursor and editing keys.
        Case{"up", esc + "[A", {up}}, Case{"down_ss3", esc + "OB", {down}},
        Case{"right_ctrl", esc + "[1;5C", {right}}, Case{"left", esc + "[D", {left}},
        Case{"up_rxvt_shift", esc + "[a", {up}}, Case{"home_1", esc + "[1~", {home}},
        Case{"home_7", esc + "[7~", {home}}, Case{"home_h", esc + "[H", {home}},
        Case{"home_ss3", esc + "OH", {home}}, Case{"end_4", esc + "[4~", {end}},
        Case{"end_8", esc + "[8~", {end}}, Case{"end_f", esc + "[F", {end}},
        Case{"end_ss3", esc + "OF", {end}}, Case{"insert", esc + "[2~", {insert}},
        Case{"delete", esc + "[3~", {del}}, Case{"page_up", esc + "[5~", {pageUp}},
        Case{"page_down", esc + "[6~", {pageDown}}, Case{"keypad_centre", esc + "[E", {ext(76)}},
        Case{"shift_tab", esc + "[Z", {"\t"}}, Case{"keypad_enter", esc + "OM", {"\r"}},
        Case{"keypad_digit", esc + "Oq", {"1"}},
        // Alt with a key.
        Case{"alt_a", esc + "a", {ext(30)}}, Case{"alt_q", esc + "q", {ext(16)}},
        Case{"alt_p", esc + "p", {ext(25)}}, Case{"alt_l", esc + "l", {ext(38)}},
        Case{"alt_z", esc + "z", {ext(44)}}, Case{"alt_m", esc + "m", {ext(50)}},
        Case{"alt_capital_x", esc + "X", {ext(45)}}, Case{"alt_capital_g", esc + "G", {ext(34)}},
        Case{"alt_capital_p_alone", esc + "P", {ext(25)}}, Case{"alt_capital_o_alone", esc + "O", {ext(24)}},
        Case{"alt_capital_p_then_key", esc + "Pa", {ext(25), "a"}}, Case{"alt_digit", esc + "1", {"1"}},
        Case{"alt_bracket_alone", esc + "[", {"["}}, Case{"alt_backspace", esc + "\x7f", {byte(8)}},
        Case{"lone_esc", esc, {esc}}, Case{"alt_esc", esc + esc, {esc}},
        Case{"three_esc", esc + esc + esc, {esc, esc}}, Case{"alt_up_rxvt", esc + esc + "[A", {up}},
        // Reports and sequences that are not keys.
        Case{"focus", esc + "[I" + esc + "[O", {}}, Case{"x10_mouse", esc + "[M !!" + "k", {"k"}},
        Case{"x10_mouse_high_bytes", esc + "[M\xe0\xff\x80" + "k", {"k"}},
        Case{"sgr_mouse", esc + "[<0;10;5M" + esc + "[<0;10;5m", {}},
        Case{"urxvt_mouse", esc + "[32;10;5M", {}},
        Case{"cursor_position_report", esc + "[12;40R" + esc + "[1;2R", {}},
        Case{"device_attributes", esc + "[?64;1;22c", {}}, Case{"unknown_tilde", esc + "[99~", {}},
        Case{"kitty_key", esc + "[97;5u", {}}, Case{"paste", esc + "[200~ab" + esc + "[201~", {"a", "b"}},
        Case{"osc_bel", esc + "]11;rgb:0000/0000/0000\x07" + "k", {"k"}},
        Case{"osc_st", esc + "]10;rgb:ffff/ffff/ffff" + esc + "\\k", {"k"}},
        Case{"dcs", esc + "P>|xterm(380)" + esc + "\\k", {"k"}},
        Case{"dcs_digit", esc + "P1$r0m" + esc + "\\k", {"k"}},
        Case{"apc", esc + "_Gi=1;OK" + esc + "\\", {}},
        Case{"broken_csi_then_key", esc + "[1;" + esc + "[B", {down}},
        Case{"csi_broken_by_enter", esc + "[12\r", {"\r"}}, Case{"cut_off_csi", esc + "[15;", {}},
        // A parameter byte after an intermediate byte: malformed, consumed to
        // its final byte, no key.
        Case{"parameter_after_intermediate", esc + "[1#2A" + "k", {"k"}},
        Case{"parameters_after_intermediates", esc + "[?1$ #;5~" + "k", {"k"}},
        Case{"malformed_broken_by_enter", esc + "[1#2\r", {"\r"}},
        // Typed characters outside ASCII.
        Case{"e_acute", "\xc3\xa9", {byte(130)}}, Case{"c_cedilla_capital", "\xc3\x87", {byte(128)}},
        Case{"n_tilde", "\xc3\xb1", {byte(164)}}, Case{"pound", "\xc2\xa3", {byte(156)}},
        Case{"box_double_horizontal", "\xe2\x95\x90", {byte(205)}},
        Case{"no_break_space", "\xc2\xa0", {byte(255)}}, Case{"euro_has_no_code", "\xe2\x82\xac", {}},
        Case{"cjk_has_no_code", "\xe6\x97\xa5", {}},
        Case{"emoji_has_no_code",
             "\xf0\x9f\x98\x80"
             "a",
             {"a"}},
        Case{"glyph_of_a_control_code_is_no_key", "\xe2\x99\xaa", {}},  // the note glyph of code 13
        Case{"alt_e_acute", esc + "\xc3\xa9", {byte(130)}},
        Case{"stray_continuation",
             "\xa9"
             "a",
             {"a"}},
        Case{"latin1_byte", "\xe9", {}},
        Case{"broken_sequence",
             "\xc3"
             "a",
             {"a"}},
        Case{"overlong",
             "\xc0\xaf"
             "a",
             {"a"}},
        Case{"surrogate",
             "\xed\xa0\x80"
             "a",
             {"a"}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// The Esc fed at 100 ms is held until exactly 30 ms later. The take at 129 gives nothing, and the
// take at 130 gives the Esc, so the deadline counts from the feed time and is reached on equality.
TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed(esc, milliseconds{100});
    decoder.take(milliseconds{129}, keys);
    EXPECT_TRUE(keys.empty());
    decoder.take(milliseconds{130}, keys);
    EXPECT_EQ(keys, std::deque<std::string>{esc});
}

// The letter is fed 50 ms after the Esc, past the timeout. The decoder still splits them into Esc
// then x, although take was not called between the two feeds, so feed itself must settle the
// expired Esc.
TEST(KeyDecoder, LetterAfterTheTimeoutIsEscapeThenLetter) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed(esc, milliseconds{100});
    decoder.feed("x", milliseconds{150});  // nobody took the keys in between
    decoder.take(milliseconds{150}, keys);
    EXPECT_EQ(keys, (std::deque<std::string>{esc, "x"}));
}

// Here the x comes 10 ms after the Esc, inside the timeout, so the pair becomes Alt+X, ext(45).
// That is the same key alt_capital_x gives for Esc X.
TEST(KeyDecoder, LetterWithinTheTimeoutIsAltLetter) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed(esc, milliseconds{100});
    decoder.take(milliseconds{110}, keys);
    decoder.feed("x", milliseconds{110});
    decoder.take(milliseconds{110}, keys);
    EXPECT_EQ(keys, std::deque<std::string>{ext(45)});
}

// The timeout counts from the latest byte, not from the Esc. The take at 45 ms is 45 ms after the
// Esc but only 25 after the "1", so the partial sequence is still held and "~" completes F10.
TEST(KeyDecoder, SequenceArrivingInPiecesWithinTheTimeout) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed(esc + "[2", milliseconds{0});
    decoder.take(milliseconds{20}, keys);
    decoder.feed("1", milliseconds{20});
    decoder.take(milliseconds{45}, keys);  // 25 ms after the last byte: still waiting
    EXPECT_TRUE(keys.empty());
    decoder.feed("~", milliseconds{45});
    decoder.take(milliseconds{45}, keys);
    EXPECT_EQ(keys, std::deque<std::string>{f10});
}

// reset drops both kinds of state: the keys "a" and "b", decoded but not yet taken, and the
// half-read Esc [. Only "c", fed afterwards, comes out.
TEST(KeyDecoder, ResetForgetsPartialSequencesAndKeys) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed("ab" + esc + "[", milliseconds{0});
    decoder.reset();
    decoder.feed("c", milliseconds{1});
    decoder.take(milliseconds{1000}, keys);
    EXPECT_EQ(keys, std::deque<std::string>{"c"});
}

// Each sequence is far longer than the length limit, yet it is still swallowed up to its final
// byte (A, BEL or Esc \), leaving "k" as the only key. csi_in_pieces and
// osc_st_split_at_the_escape check that this holds across chunk boundaries, including an ST whose
// Esc ends one chunk.
TEST(KeyDecoder, RunawaySequencesAreSwallowedToTheirEnd) {
    const std::string longParameters(5000, '1');
    const std::string longText(5000, 'x');
    struct Runaway {
        const char* name;
        std::vector<std::string> chunks;
    };
    const Runaway runaways[] = {
        {"csi", {esc + "[" + longParameters + "A"}},
        {"csi_in_pieces", {esc + "[", longParameters, longParameters, "A"}},
        {"alt_csi", {esc + esc + "[" + longParameters + "A"}},
        {"osc_bel", {esc + "]0;" + longText + "\x07"}},
        {"osc_st_split_at_the_escape", {esc + "]0;" + longText + esc, "\\"}},
        {"dcs", {esc + "P1$r" + longText + esc + "\\"}},
    };
    for (const Runaway& runaway : runaways) {
        std::vector<std::string> chunks = runaway.chunks;
        // The key goes in a chunk of its own, so it must survive a decoder that has just finished
        // discarding a runaway.
        chunks.push_back("k");
        EXPECT_EQ(decodeChunks(chunks), Keys{"k"}) << runaway.name;
    }
}

// Sequences past the length limit, then a key: whole, one byte per read and
// cut into two reads at every byte, only the key comes out.
TEST(KeyDecoder, RunawaysGiveNoKeyHoweverTheReadsSplitThem) {
    // over alone is maxSequenceLength bytes, so every sequence below, with its introducer and
    // final byte, is longer than the limit.
    const std::string over(KeyDecoder::maxSequenceLength, '1');
    // The runaways cover CSI ending in ~, in $, after intermediates, with private-marker
    // parameters, and with a parameter after an intermediate, plus an Alt-prefixed CSI, SS3 with
    // long parameters, OSC ended by ST, and DCS ended by BEL.
    const std::string runaways[] = {
        esc + "[" + over + "~",
        esc + "[" + over + "$",  // rxvt's Shift form ends at the '$'
        esc + "[" + over + "#$A",     esc + "[?" + std::string(KeyDecoder::maxSequenceLength, '>') + "c",
        esc + "[1#" + over + "A",     esc + esc + "[" + over + "A",
        esc + "O" + over + "P",       esc + "]0;" + over + esc + "\\",
        esc + "P1$r" + over + "\x07",
    };
    for (const std::string& runaway : runaways) {
        const std::string bytes = runaway + "k";
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(decode(bytes), Keys{"k"});
        std::vector<std::string> oneByteEach;
        for (char b : bytes) oneByteEach.emplace_back(1, b);
        EXPECT_EQ(decodeChunks(oneByteEach), Keys{"k"});
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            EXPECT_EQ(decodeChunks({bytes.substr(0, cut), bytes.substr(cut)}), Keys{"k"}) << "cut at " << cut;
        }
    }
}

// The OSC is never ended. The 100 ms without a byte passes the timeout, so the decoder gives it
// up, and the "k" fed afterwards is a key rather than more OSC text.
TEST(KeyDecoder, RunawayCutOffByTheTimeoutGivesNoKey) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed(esc + "]0;" + std::string(500, 'x'), milliseconds{0});
    decoder.take(milliseconds{100}, keys);
    decoder.feed("k", milliseconds{100});
    decoder.take(milliseconds{200}, keys);
    EXPECT_EQ(keys, std::deque<std::string>{"k"});
}

TEST(KeyDecoder, PrintableAsciiPassesThroughUnchanged) {
    std::string typed;
    // Codes 32 to 126 only. 127 is left out because it decodes to backspace, byte 8, not to
    // itself.
    for (int code = 32; code < 127; ++code) typed += static_cast<char>(code);
    Keys expected;
    for (char b : typed) expected.emplace_back(1, b);
    EXPECT_EQ(decode(typed), expected);
}

// Random bytes in random pieces at random times: every key that comes out is
// one byte or 0 and a known scan code, and nothing crashes.
TEST(KeyDecoder, RandomBytesOnlyEverGiveWellFormedKeys) {
    // Every scan code a two-byte key may carry, including 3 for a NUL byte. A decoder that starts
    // giving any other code fails this test until that code is listed here.
    const std::set<int> scanCodes = {3,  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35,
                                     36, 37, 38, 44, 45, 46, 47, 48, 49, 50, 59, 60, 61, 62, 63, 64, 65,
                                     66, 67, 68, 71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83, 87, 88};
    // Biased towards the bytes that start and shape sequences.
    const std::string interesting = "\x1b\x1b\x1b[[[OOP];~$^@ABCDHMZ0123456789;<?\x07\\\x7f\xc3\xe2\x95\xa9";
    // A fixed seed, so every run feeds the same bytes and a failure reproduces.
    std::mt19937 random(20021005);
    KeyDecoder decoder;
    std::deque<std::string> keys;
    milliseconds now{0};
    for (int round = 0; round < 20000; ++round) {
        std::string chunk;
        // Chunks of 1 to 12 bytes, each byte picked with equal chance from the interesting list or
        // from all 256 values.
        const int length = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < length; ++i) {
            if (random() % 2) {
                chunk += interesting[random() % interesting.size()];
            } else {
                chunk += static_cast<char>(random() % 256);
            }
        }
        // Steps of 0 to 40 ms fall on both sides of the sequence timeout, so some partial
        // sequences complete and others expire.
        now += milliseconds{std::uniform_int_distribution<int>(0, 40)(random)};
        decoder.feed(chunk, now);
        decoder.take(now, keys);
    }
    decoder.take(now + milliseconds{1000}, keys);
    // Guards against the loop below passing only because nothing was decoded.
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        // A one-byte key is never 0 or 0x7f, since those bytes decode to ext(3) and to backspace.
        if (key.size() == 1) {
            EXPECT_NE(key[0], '\0');
            EXPECT_NE(key[0], '\x7f');
        } else {
            // ASSERT rather than EXPECT, so an empty or longer key stops the test before key[0]
            // and key[1] are read.
            ASSERT_EQ(key.size(), 2u);
            EXPECT_EQ(key[0], '\0');
            // The cast to unsigned char keeps scan codes above 127 from turning negative in the
            // lookup.
            EXPECT_TRUE(scanCodes.count(static_cast<unsigned char>(key[1]))) << int(key[1]);
        }
    }
}

}  // namespace
}  // namespace kelvodrum
