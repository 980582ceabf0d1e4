// Longer explanations of a few slot fields whose values form a small language of their own:
// the scroll texts' control codes, the page text, the page modes, the line flags and the
// logo's modes. The
// slot layout hangs them on its rows and the demo format page prints them below the table.
#pragma once

#include <string_view>

namespace brontavel::slot_notes {

// Each heading opens right after the raw string's delimiter, so the text starts with no blank
// line. Since *p* is a character code minus 48, values above 9 need the characters that follow
// `9`: `:` gives 10 and `>` gives 14, the highest logo mode ^L takes. ^R counts its layer letter
// from "A" instead, so "D" is 3. Worked values: ^P2 pauses 100 frames, and ^X5 stands at 40 pixels
// minus two cells.
inline constexpr std::string_view kScrollTextCodes = R"(#### Scroll-text control codes

A scroll text is shown in capitals. A caret, a letter and one parameter character form a
control code (four characters for ^R): the scroller runs it when its place comes up and does
not show it. The parameter *p* is the character's code minus 48, so `0` to `9` give 0 to 9;
a character below `0`, such as `*`, asks for a random value where the table gives one. A code
among the first two characters of a text never runs, and every code delays the ones after it
by one cell.

| Code | Effect | Random *p* |
|---|---|---|
| ^B*p* | a wave of 8 *p* pixels; ^B0 lets the wave fade out | 1..10 |
| ^P*p* | a pause of 50 *p* frames | 1..10 |
| ^S*p* | a speed of *p* pixels per frame; ^S0 stops the text for good | 1..10 |
| ^X*p* | stand still with the left edge at 8 *p* pixels minus two cells | anywhere |
| ^Y*p* | move the text to y = 8 *p* | anywhere |
| ^T*p* | the first sine scroller's speed, when it is on | 1..5 |
| ^Z*p* | the second sine scroller's speed, when it is on | 1..5 |
| ^L*p* | the logo's distortion mode 1..14, while its mode is not 0 | 1..10 |
| ^K*p* | a fading logo: *p* not 0 fades it in, 0 fades it out | |
| ^H*p* | the logo's sideways drift of 8 *p* pixels | 1..16 |
| ^V*p* | the logo's up-and-down drift of 8 *p* pixels | 1..14 |
| ^W*p* | the spectrum analyser's mode *p* | 0..5 |
| ^R*Ld* | the schedule entries of layer *L* ("A" layer type 0, "B" 1, ... "U" 20): *d* = 0 hides them, 1 shows them | toggles them |
| ^F*p* | with the fade on: *p* not 0 brings the picture back, 0 fades to black | |
| ^Q*p* | ends the demo, after a fade to black when the fade is on | |

So `^S2` sets the speed to 2, `^RD0` hides the stars (layer type 3) and `^RD1` shows them
again.)";

inline constexpr std::string_view kPageText = R"(#### Page text

The text is read byte by byte. `\r\n` (carriage return, line feed) ends a line; the byte 1
(`\u0001` in a TOML string) ends the whole text; other bytes below 32 are ignored. Within a
line "@" separates the shown text from an alternative: the keys F1 to F10 swap them (F1 the
first line of the page that has an alternative, F2 the line below it, and so on), and a line
with an alternative switches the function keys on. The lines fill page 0 from line 0 to
`last_line`, then page 1 and so on up to `last_page`; a page is shown only when every one of
its lines ended with `\r\n`, except the first, which always is. Example, two pages of two
lines with `last_line = 1`, `last_page = 1`:

```toml
text = "FIRST PAGE\r\nSECOND LINE@ITS ALTERNATIVE\r\nPAGE TWO\r\nTHE END\r\n\u0001"
```)";

inline constexpr std::string_view kPageModes = R"(#### Page modes and alignment

| page_mode | The lines |
|---|---|
| 0 | whole pages, each held `hold_time` frames |
| 1 | typed out one character per frame, the finished page held `hold_time` frames |
| 2..5 | the first page, standing still |
| 6 and above | animated: every line is a sprite of its own, moved by the bits of `start_flags` with `speed`, `alpha_step`, `hold_time` and `bottom`; every value above 5 does the same (the default demo's 11 is one of them) |

`alignment` places the lines of modes 0 to 5 around `left`: 0 they start there, 1 they are
centred on it, 2 they end there; any other value acts as 0. The animated modes do not read
it, which is why the default demo's `alignment = 11` changes nothing.)";

// The bits pair up by a factor of 64: each entrance from 1 to 32 hands over to the exit 64 times
// its value, and that exit hands back. So 32 leads to 2048 and 2048 to 32, which keeps a zooming
// line cycling. The drift and pulse bits from 4096 up name no successor. A new bit must keep the
// values distinct powers of two, or the sums become ambiguous.
inline constexpr std::string_view kLineFlags = R"(#### Line flags (`start_flags`)

In the animated page modes every line starts with the sum of these bits. Lines run a page at
a time: the next page starts when every line of this one has faded away; with bit 8 or 16
the whole text is one group that scrolls through the band between `top` and `bottom`
forever. A bit that finishes hands over to the one named.

| Bit | The line |
|---|---|
| 1 | fades in and holds, then 64 |
| 2 | slides in from the left and holds, then 128 |
| 4 | slides in from the right and holds, then 256 |
| 8 | rises from below, then 512 |
| 16 | falls from above, then 1024 |
| 32 | zooms open and holds, then 2048 |
| 64 | fades out, then 1 (the next page) |
| 128 | slides out to the left while fading, then 2 |
| 256 | slides out to the right while fading, then 4 |
| 512 | rises on while fading, then 8 |
| 1024 | falls on while fading, then 16 |
| 2048 | zooms on while fading, then 32 |
| 4096 | drifts right (with 8192: to and fro between `left` and the block's right edge) |
| 8192 | drifts left |
| 16384 | drifts up (with 32768: up and down between `top` and `bottom`) |
| 32768 | drifts down |
| 65536 | pulses in size, growing |
| 131072 | pulses in size, shrinking |

The default demo's 81952 is 32 + 16384 + 65536: each line zooms open, drifts up and down and
pulses.)";

// Timing example with `pause` = 4: mode 7 sends an echo every 120 frames, while mode 9 shows the
// whole logo for 8 seconds and hides it for 2. Modes 13 and 14 take 360 frames for a full turn. A
// random ^L draws from 1 to 10 only, so modes 11 to 14 need an explicit parameter, and a logo in
// mode 0 ignores the code.
inline constexpr std::string_view kLogoModes = R"(#### Logo modes

| mode | The logo |
|---|---|
| 0 | plain |
| 1 | its rows on a wave running down it |
| 2 | its columns on a wave running across it |
| 3 | bent up and down along its width |
| 4 | bent from side to side along its height |
| 5 | its rows on a circling wave |
| 6 | pulsing in size |
| 7 | an echo grows and fades out of it every `pause` seconds (30 frames a second) |
| 8 | its columns on two waves at once |
| 9 | unrolling upward row by row, whole for twice `pause`, rolling away, hidden for half of it |
| 10 | as 9, column by column from the right |
| 11 | folded into a band 80 pixels high |
| 12 | as 11, the rows shimmering in opacity |
| 13 | turning, one degree a frame |
| 14 | turning the other way |

A scroll text's ^L code changes the mode while it is not 0.)";

// Keying goes by colour alone, so opaque pixels that happen to have the transparent colour vanish
// as well. With a key of 0, transparent pixels become black and black parts of the picture drop
// out with them, except on the textured object, where 0 keys nothing. This literal ends with a
// newline before its closing delimiter, unlike the other notes, so text appended after it starts
// on a new line.
inline constexpr std::string_view kTransparentPixels = R"(#### Pictures with transparent pixels

The player draws a picture without its alpha channel and leaves out only the pixels of the
transparent colour. So when a PNG or GIF with transparent pixels (below half opacity in a
PNG's alpha channel or transparent palette entry; a GIF's transparent index) goes into a slot
that keys a colour (the logo's
`velqlg0.data` by `velqlg0.transparent_colour`; the background, the mask and the star picture
by `velqscr.transparent_colour`; the texture by `velqr3d.transparent_colour`), the pack gives
those pixels that colour, black where the colour is 0 (the textured object's 0 keys none),
and says so in a note; the picture is stored again as a PNG without alpha. Transparent pixels
in any other picture are drawn in the colour stored under them: the pack warns of them, naming
the slot and key.
)";

}  // namespace brontavel::slot_notes
