// Where the build puts the programs and carried libraries that tests run or read.
#pragma once

namespace brontavel::test {

inline constexpr char kPlayer[] = BRONTAVEL_BINARY_DIR "/src/brontavel";
// The player with the editor's blank slot block, as brontavel-pack starts from.
inline constexpr char kBlankPlayer[] = BRONTAVEL_BINARY_DIR "/src/brontavel-blank";
inline constexpr char kPackProgram[] = BRONTAVEL_BINARY_DIR "/tools/brontavel-pack";
inline constexpr char kRenderProgram[] = BRONTAVEL_BINARY_DIR "/tools/brontavel-render";
inline constexpr char kPlayerLibrary[] = BRONTAVEL_BINARY_DIR "/src/music/libs/player.dll";
inline constexpr char kSpectrumLibrary[] = BRONTAVEL_BINARY_DIR "/src/music/libs/spectrum.dll";
// The default demo's assets as the build copies them, with a trailing slash.
inline constexpr char kDemoFolder[] = BRONTAVEL_BINARY_DIR "/demo/default/";
// The showcase demo as the build packs it, and its assets.
inline constexpr char kShowcasePlayer[] = BRONTAVEL_BINARY_DIR "/src/brontavel-showcase";
inline constexpr char kShowcaseFolder[] = BRONTAVEL_BINARY_DIR "/demo/showcase/";

}  // namespace brontavel::test
