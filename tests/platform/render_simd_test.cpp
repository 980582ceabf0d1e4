// Every SIMD path of the renderer, SSE2 and (where the processor has it) AVX2, gives
// exactly the bytes of its scalar twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/render_spans.h"

namespace brontavel {
namespace {

// A fixed pseudo-random sequence, so a failure repeats.
struct Sequence {
  uint32_t state = 12345;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

std::vector<uint32_t> randomPixels(Sequence& sequence, size_t count, uint32_t key) {
  std::vector<uint32_t> pixels(count);
  // One pixel in four is the key, so keyed and unkeyed taps meet often.
  for (uint32_t& p : pixels) p = sequence.next() % 4 == 0 ? key : (sequence.next() & 0xFFFFFF);
  return pixels;
}

// Lengths that leave every remainder after the 4- and 8-pixel steps, on both sides of the
// lengths where the copies turn to AVX2.
constexpr int kCounts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 641};

// The vector levels this processor runs.
std::vector<int> simdLevels() {
  std::vector<int> levels{kSimdSse2};
  if (BestSimd() >= kSimdAvx2) levels.push_back(kSimdAvx2);
  return levels;
}

std::vector<int> allLevels() {
  std::vector<int> levels = simdLevels();
  levels.insert(levels.begin(), kSimdNone);
  return levels;
}

std::string nameOf(int level) { return level == kSimdAvx2 ? " AVX2" : level == kSimdSse2 ? " SSE2" : " scalar"; }
constexpr uint32_t kOpacities[] = {0, 1, 127, 128, 200, 254, 255};

TEST(Simd, BlendSpansMatchScalar) {
  Sequence sequence;
  for (int count : kCounts)
    for (uint32_t opacity : kOpacities) {
      std::vector<uint32_t> source = randomPixels(sequence, count, 0);
      for (uint32_t& p : source) {
        // Premultiplied texels: alpha 0 (then black) or a partial alpha over smaller channels.
        const uint32_t alpha = sequence.next() & 255;
        uint32_t premultiplied = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
          premultiplied |= Divide255(((p >> shift) & 255) * alpha) << shift;
        p = premultiplied;
      }
      const std::vector<uint32_t> target = randomPixels(sequence, count, 0);
      const uint32_t colour = sequence.next() & 0xFFFFFF;
      for (int level : simdLevels()) {
        std::vector<uint32_t> scalar = target, simd = target;
        BlendPremultipliedSpan(scalar.data(), source.data(), count, opacity, kSimdNone);
        BlendPremultipliedSpan(simd.data(), source.data(), count, opacity, level);
        EXPECT_EQ(scalar, simd) << "premultiplied, count " << count << " opacity " << opacity << nameOf(level);

        scalar = target;
        simd = target;
        BlendSolidSpan(scalar.data(), colour, count, opacity, kSimdNone);
        BlendSolidSpan(simd.data(), colour, count, opacity, level);
        EXPECT_EQ(scalar, simd) << "solid, count " << count << " opacity " << opacity << nameOf(level);
      }
    }
}

TEST(Simd, PremultipliedKeyedTexelsMatchScalar) {
  Sequence sequence;
  for (int count : kCounts) {
    // Bits above the colour too: the key compares the colour alone.
    std::vector<uint32_t> texels = randomPixels(sequence, count, 0x00FF00);
    for (uint32_t& texel : texels) texel |= sequence.next() << 24;
    std::vector<uint32_t> scalar(count), simd(count);
    PremultiplyKeyedSpan(scalar.data(), texels.data(), count, 0x00FF00, kSimdNone);
    for (int level : simdLevels()) {
      PremultiplyKeyedSpan(simd.data(), texels.data(), count, 0x00FF00, level);
      EXPECT_EQ(scalar, simd) << "count " << count << nameOf(level);
    }
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(scalar[i], PremultipliedTexel(texels[i], 0x00FF00)) << "count " << count << " at " << i;
  }
}

TEST(Simd, TexelRowsMixLikeRowsFilteredOnWholeTexels) {
  // Columns on whole texels, one after another: two rows mixed straight from their texels
  // give the bytes of the two filter passes, at every level, length and opacity, over
  // targets with bits above their colour.
  Sequence sequence;
  constexpr uint32_t kKey = 0x00FF00;
  for (int count : kCounts)
    for (uint32_t fy : {0u, 1u, 37u, 64u, 127u})
      for (uint32_t opacity : kOpacities) {
        const int width = count + 3;
        std::vector<uint32_t> texels = randomPixels(sequence, 2 * static_cast<size_t>(width), kKey);
        for (uint32_t& texel : texels) texel |= sequence.next() << 24;
        // Some runs of opaque texels at full opacity, the path that stores without blending.
        if (count > 8) std::fill(texels.begin(), texels.begin() + 10, 0x123456u);
        const TextureView texture{texels.data(), width, 2, kKey};
        std::vector<uint32_t> target = randomPixels(sequence, count, 0);
        for (uint32_t& pixel : target) pixel |= sequence.next() << 24;
        std::vector<ColumnTap> taps(count);
        ComputeColumnTaps(width, int64_t{2} << 16, 65536, count, taps.data());
        std::vector<uint16_t> top(4 * static_cast<size_t>(count)), bottom(top.size());
        FilterTextureRow(texture, 0, taps.data(), count, top.data(), kSimdNone);
        FilterTextureRow(texture, 1, taps.data(), count, bottom.data(), kSimdNone);
        std::vector<uint32_t> filtered = target;
        BlendFilteredRows(filtered.data(), top.data(), bottom.data(), fy, count, opacity, kSimdNone);
        for (int level : allLevels()) {
          std::vector<uint32_t> mixed = target;
          BlendTexelRows(mixed.data(), texels.data() + 2, texels.data() + width + 2, fy, count, kKey,
                         opacity, level);
          EXPECT_EQ(filtered, mixed) << "count " << count << " fy " << fy << " opacity " << opacity
                                     << nameOf(level);
        }
      }
}

TEST(Simd, CopiesMatchScalar) {
  Sequence sequence;
  for (int count : kCounts) {
    const std::vector<uint32_t> source = randomPixels(sequence, count, 0xFF00FF);
    const std::vector<uint32_t> target = randomPixels(sequence, count, 0);
    std::vector<uint32_t> scalar = target, simd = target;
    // Scattered keys, and runs of key and of picture (with bits above the colour, which a
    // keyed copy keeps) that cover whole 4-pixel groups and cut into them.
    std::vector<uint32_t> runs = source;
    for (int i = 0; i < count; ++i) runs[i] = (i / 6) % 2 == 0 ? 0x01FF00FF : runs[i] | 0xFF000000u;
    const std::vector<uint32_t>* sources[] = {&source, &runs};
    for (int level : simdLevels()) {
      for (const std::vector<uint32_t>* from : sources) {
        scalar = target;
        simd = target;
        CopyKeyedSpan(scalar.data(), from->data(), count, 0xFF00FF, kSimdNone);
        CopyKeyedSpan(simd.data(), from->data(), count, 0xFF00FF, level);
        EXPECT_EQ(scalar, simd) << "keyed, count " << count << nameOf(level);
        if (from == &runs && count == 641) {
          EXPECT_NE(scalar, target) << "the copy changed nothing";
        }
      }
      scalar = target;
      simd = target;
      CopySpan(scalar.data(), source.data(), count, kSimdNone);
      CopySpan(simd.data(), source.data(), count, level);
      EXPECT_EQ(scalar, simd) << "opaque, count " << count << nameOf(level);
      scalar = target;
      simd = target;
      CopyColoursSpan(scalar.data(), runs.data(), count, kSimdNone);
      CopyColoursSpan(simd.data(), runs.data(), count, level);
      EXPECT_EQ(scalar, simd) << "colours, count " << count << nameOf(level);
      for (int i = 0; i < count; ++i) EXPECT_EQ(scalar[i], runs[i] & 0xFFFFFF) << "colours at " << i;
    }
  }
}

TEST(Simd, ColumnGroupsMatchScalar) {
  // Eight columns of a 21 x 17 source onto a 30 x 40 target, keyed and not: columns of
  // every height from none to the whole source, starting at different rows, cut by bands of
  // target rows that miss them, cut into them or hold them whole.
  Sequence sequence;
  const int sourceWidth = 21, sourceHeight = 17, targetWidth = 30, targetHeight = 40;
  const std::vector<uint32_t> source = randomPixels(sequence, sourceWidth * sourceHeight, 0x00FF00);
  const std::vector<uint32_t> target = randomPixels(sequence, targetWidth * targetHeight, 0);
  const int bands[][2] = {{0, targetHeight}, {0, 3}, {5, 9}, {17, 18}, {30, targetHeight}, {12, 12}};
  for (int round = 0; round < 20; ++round) {
    ColumnGroup group;
    for (int k = 0; k < 8; ++k) {
      group.rows[k] = static_cast<int32_t>(sequence.next() % (sourceHeight + 1));
      const int sourceY = static_cast<int>(sequence.next() % (sourceHeight - group.rows[k] + 1));
      group.start[k] = sourceY * sourceWidth + static_cast<int32_t>(sequence.next() % sourceWidth);
      group.top[k] = static_cast<int32_t>(sequence.next() % (targetHeight - group.rows[k] + 1));
    }
    const int x = static_cast<int>(sequence.next() % (targetWidth - 7));
    const uint32_t key = round % 2 == 0 ? 0x00FF00 : kNoColourKey;
    for (const auto& band : bands) {
      std::vector<uint32_t> expected = target;
      for (int k = 0; k < 8; ++k)
        for (int row = 0; row < group.rows[k]; ++row) {
          const int y = group.top[k] + row;
          if (y >= band[0] && y < band[1])
            if ((source[group.start[k] + row * sourceWidth] & 0xFFFFFF) != key)
              expected[y * targetWidth + x + k] = source[group.start[k] + row * sourceWidth];
        }
      for (int level : allLevels()) {
        std::vector<uint32_t> copied = target;
        CopyColumnGroup(copied.data() + x, targetWidth, source.data(), sourceWidth, group, band[0],
                        band[1], key, level);
        ASSERT_EQ(copied, expected) << "round " << round << " rows " << band[0] << ".." << band[1] << nameOf(level);
      }
      if (round < 2 && band[0] == 0 && band[1] == targetHeight) {
        EXPECT_NE(expected, target) << "the columns copied nothing";
      }
    }
  }
}

TEST(Simd, BilinearSpansMatchScalar) {
  Sequence sequence;
  const std::vector<uint32_t> texels = randomPixels(sequence, 13 * 7, 0x00FF00);
  const TextureView texture{texels.data(), 13, 7, 0x00FF00};
  // Steps that cross texels slowly, quickly, backwards and far outside the texture.
  const int64_t steps[][2] = {{9000, 3000}, {-70000, 20000}, {300000, -250000}, {1, 0}};
  for (const auto& step : steps)
    for (const uint32_t opacity : {255u, 77u}) {
      const int64_t u = -100000, v = 30000;
      const std::vector<uint32_t> target = randomPixels(sequence, 641, 0);
      std::vector<uint32_t> scalar = target, simd = target, scratch(641);
      BlendBilinearSpan(scalar.data(), texture, u, v, step[0], step[1], 641, opacity,
                        scratch.data(), false);
      BlendBilinearSpan(simd.data(), texture, u, v, step[0], step[1], 641, opacity,
                        scratch.data(), true);
      EXPECT_EQ(scalar, simd) << "step " << step[0] << ", " << step[1] << " opacity " << opacity;
    }
}

TEST(Simd, SeparableFilteringMatchesBothPaths) {
  // Rows filtered across, then mixed and blended, give the bytes of the general bilinear
  // sampler and blend, in the scalar and the SSE2 form.
  // Once with one texel in four keyed, once with only the last column unkeyed, where whole
  // groups of mixed texels are empty, and once with no texel keyed, where at full opacity
  // whole groups replace the target.
  Sequence sequence;
  std::vector<uint32_t> sparse(13 * 7, 0x00FF00);
  for (int y = 0; y < 7; ++y) sparse[y * 13 + 12] = 0x123456;
  std::vector<uint32_t> opaque(13 * 7);
  for (uint32_t& texel : opaque) texel = (sequence.next() & 0xFFFFFF) | 0x010000;
  const std::vector<uint32_t> textures[] = {randomPixels(sequence, 13 * 7, 0x00FF00), sparse, opaque};
  const int64_t positions[][3] = {{-100000, 9000, 30000}, {500000, -70000, -5000}, {0, 1, 400000},
                                  {-2000000, 300000, 393215}};
  const int n = 641;
  // Pixels with bits above their colour, which every blend clears.
  std::vector<uint32_t> target = randomPixels(sequence, n, 0);
  for (uint32_t& pixel : target) pixel |= sequence.next() << 24;
  for (const std::vector<uint32_t>& texels : textures)
    for (const auto& p : positions)
      for (const uint32_t opacity : {255u, 90u})
        for (const int simd : allLevels()) {
          const TextureView texture{texels.data(), 13, 7, 0x00FF00};
          std::vector<uint32_t> samples(n), general = target, separable = target;
          SampleBilinearClamped(texture, p[0], p[2], p[1], 0, n, samples.data());
          BlendPremultipliedSpan(general.data(), samples.data(), n, opacity, false);
          std::vector<ColumnTap> taps(n);
          ComputeColumnTaps(13, p[0], p[1], n, taps.data());
          int y0, y1;
          uint32_t fy;
          RowTaps(7, p[2], y0, y1, fy);
          std::vector<uint16_t> top(4 * n), bottom(4 * n);
          FilterTextureRow(texture, y0, taps.data(), n, top.data(), simd);
          FilterTextureRow(texture, y1, taps.data(), n, bottom.data(), simd);
          BlendFilteredRows(separable.data(), top.data(), bottom.data(), fy, n, opacity, simd);
          EXPECT_EQ(general, separable) << "u " << p[0] << " step " << p[1] << " v " << p[2]
                                        << " opacity " << opacity << nameOf(simd);
        }
}

TEST(Simd, TriangleSpanShadersMatchScalar) {
  // 13 x 7 textures, so positions wrap on both axes: one texel in four keyed, no key at all,
  // and all key but the last column, where whole groups of pixels draw nothing.
  Sequence sequence;
  std::vector<uint32_t> sparse(13 * 7, 0x00FF00);
  for (int y = 0; y < 7; ++y) sparse[y * 13 + 12] = 0x123456;
  const std::vector<uint32_t> textures[] = {randomPixels(sequence, 13 * 7, 0x00FF00),
                                            randomPixels(sequence, 13 * 7, 0x00FE00), sparse};
  // An ordinary span, coordinates far past the texture and negative ones, coordinates past
  // what a float can wrap, and coordinates of -0 (whose floor may keep the sign).
  const FragmentSetup setups[] = {
      {0.5f, 0.001f, 0.25f, 0.0001f, 0.1f, 0.013f, -0.3f, 0.007f, 1.0f, 0.0f},
      {0.9f, -0.002f, 0.5f, -0.0003f, -7.25f, 0.5f, 1000.5f, -3.1f, 2.0f, 0.01f},
      {0.2f, 0.0f, 1e-7f, 0.0f, 3e9f, 1e8f, -3e9f, 0.0f, 1.0f, 1.0f},
      {0.4f, 0.0f, 0.5f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, 1.0f, 0.0f}};
  const int n = 641;
  // A depth row that rejects every third pixel and runs of eight.
  std::vector<float> depth(n);
  for (int i = 0; i < n; ++i) depth[i] = i % 3 == 0 || (i / 8) % 5 == 0 ? 0.0f : 1.0f;
  const std::vector<uint32_t> target = randomPixels(sequence, n, 0);
  for (const std::vector<uint32_t>& pixels : textures)
    for (const FragmentSetup& setup : setups)
      for (const bool bilinear : {true, false})
        for (const bool fog : {false, true})
          for (const bool withDepth : {false, true})
            for (int count : kCounts)
              for (int level : simdLevels()) {
              const TriangleShading shading{{pixels.data(), 13, 7, 0x00FF00}, bilinear, fog, 2.0f, 6.0f};
              std::vector<uint32_t> scalar = target, simd = target;
              std::vector<float> scalarDepth = depth, simdDepth = depth;
              ChooseTriangleSpanShader(shading, kSimdNone)(shading, setup, count, scalar.data(),
                                                           withDepth ? scalarDepth.data() : nullptr);
              ChooseTriangleSpanShader(shading, level)(shading, setup, count, simd.data(),
                                                       withDepth ? simdDepth.data() : nullptr);
              const std::string what = "count " + std::to_string(count) +
                                       (bilinear ? " bilinear" : " nearest") + (fog ? " fog" : "") +
                                       (withDepth ? " depth" : "") + nameOf(level);
              ASSERT_EQ(scalar, simd) << what;
              ASSERT_EQ(scalarDepth, simdDepth) << what;
              if (count == n && &setup == &setups[0]) {
                EXPECT_NE(scalar, target) << what << ": the span drew nothing";
              }
            }
}

// A whole scene: keyed blits, turned, zoomed, translucent 3D sprites and textured triangles
// over a pattern.
Surface renderScene(int simd) {
  Renderer r(97, 61);
  r.setSimdLevel(simd);
  Sequence sequence;
  r.createSprite(1, 23, 17, true);
  r.spriteSurface(1)->pixels = randomPixels(sequence, 23 * 17, 0xFF00FF);
  r.setSpriteKey(1, 0xFF00FF);
  r.backBuffer().pixels = randomPixels(sequence, 97 * 61, 0);
  r.showSpriteKeyed(1, -5, 40);
  r.createSprite3D(1);
  r.begin3D();
  const float turns[] = {0, 30, 90, 211.5f};
  for (int i = 0; i < 4; ++i) {
    r.zoomSprite3D(1, 31 + 9 * i, 19 + 5 * i);
    r.rotateSprite3D(1, turns[i], false);
    r.showSprite3D(1, 7 * i, 3 * i, 60 * i + 15);
  }
  r.createSprite(2, 64, 64, true);  // one colour: the solid path, as the fade overlay
  r.setSpriteKey(2, 0xFF00FF);
  r.createSprite3D(2);
  r.zoomSprite3D(2, 97, 61);
  r.showSprite3D(2, 0, 0, 128);
  // A fogged, keyed, turned square of textured triangles, its texture repeating twice.
  r.setFog(true, 2.0f, 6.0f);
  r.setWorldMatrix(MultiplyMatrices(RotationYMatrix(0.8f), TranslationMatrix(0.3f, 0, 3.5f)));
  const TexturedVertex square[6] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 2, 0}, {-1, -1, 0, 0, 2},
                                    {1, 1, 0, 2, 0}, {1, -1, 0, 2, 2}, {-1, -1, 0, 0, 2}};
  r.drawTriangles(1, square, 6);
  // Unfogged, depth tested, bilinear and nearest: a second square through the first.
  r.createDepthBuffer();
  r.setFog(false, 0, 0);
  r.setWorldMatrix(MultiplyMatrices(RotationYMatrix(-0.5f), TranslationMatrix(0, 0.2f, 3.4f)));
  r.drawTriangles(1, square, 6);
  r.setBilinearFiltering(false);
  r.setWorldMatrix(MultiplyMatrices(RotationXMatrix(0.9f), TranslationMatrix(-0.4f, 0, 3.6f)));
  r.drawTriangles(1, square, 6);
  r.end3D();
  return r.backBuffer();
}

TEST(Simd, RenderedSceneMatchesScalar) {
  const Surface scalar = renderScene(kSimdNone);
  for (int level : simdLevels()) EXPECT_EQ(scalar.pixels, renderScene(level).pixels) << nameOf(level);
}

// A 3D sprite shown unzoomed sits on whole texels, where the renderer copies premultiplied
// texels instead of filtering: the bytes are still those of the general bilinear sampler,
// at each edge of the screen and with SIMD on and off.
TEST(Simd, UnzoomedSpriteOnWholeTexelsMatchesTheBilinearSampler) {
  constexpr int kWidth = 29, kHeight = 15, kSpriteWidth = 13, kSpriteHeight = 7;
  constexpr uint32_t kKey = 0xFF00FF;
  Sequence sequence;
  const std::vector<uint32_t> texels = randomPixels(sequence, kSpriteWidth * kSpriteHeight, kKey);
  const std::vector<uint32_t> background = randomPixels(sequence, kWidth * kHeight, 0);
  const TextureView texture{texels.data(), kSpriteWidth, kSpriteHeight, kKey};
  const int places[][2] = {{-4, -3}, {8, 4}, {20, 11}};
  for (const auto& place : places)
    for (const uint32_t opacity : {255u, 77u})
      for (const bool simd : {false, true}) {
        Renderer r(kWidth, kHeight);
        r.setSimdEnabled(simd);
        r.createSprite(1, kSpriteWidth, kSpriteHeight, true);
        r.spriteSurface(1)->pixels = texels;
        r.setSpriteKey(1, kKey);
        r.createSprite3D(1);
        r.backBuffer().pixels = background;
        ASSERT_TRUE(r.begin3D());
        r.showSprite3D(1, place[0], place[1], static_cast<int>(opacity));
        r.end3D();

        std::vector<uint32_t> expected = background;
        std::vector<uint32_t> samples(kSpriteWidth);
        for (int y = std::max(place[1], 0); y < std::min(place[1] + kSpriteHeight, kHeight); ++y) {
          const int x0 = std::max(place[0], 0), x1 = std::min(place[0] + kSpriteWidth, kWidth);
          const int64_t u = int64_t{x0 - place[0]} << 16, v = int64_t{y - place[1]} << 16;
          SampleBilinearClamped(texture, u, v, 65536, 0, x1 - x0, samples.data());
          BlendPremultipliedSpan(expected.data() + y * kWidth + x0, samples.data(), x1 - x0,
                                 opacity, false);
        }
        EXPECT_EQ(r.backBuffer().pixels, expected)
            << "at " << place[0] << ", " << place[1] << " opacity " << opacity
            << (simd ? " SSE2" : " scalar");
      }
}

// Unturned sprites on whole texels across, at every level: one column wide, wider than a
// vector step, clipped at the edges and stretched downwards only, where rows are filtered
// between texel rows. Each is shown twice at a place, the second time on the column taps the
// first left, then at a second place whose span is as wide but starts elsewhere in the
// sprite, and gives the bytes of the general bilinear sampler every time.
TEST(Simd, UnturnedSpritesOnWholeColumnsMatchTheBilinearSampler) {
  constexpr int kWidth = 29, kHeight = 31;
  constexpr uint32_t kKey = 0xFF00FF;
  struct Place {
    int x, y;
  };
  struct Case {
    int width, height, zoomHeight;
    Place places[3];
  };
  const Case cases[] = {{1, 7, 7, {{3, 2}, {3, 2}, {4, -3}}},
                        {1, 7, 14, {{5, -3}, {5, -3}, {28, 20}}},
                        {2, 7, 28, {{27, 4}, {27, 4}, {-1, 0}}},
                        {13, 7, 14, {{-4, 3}, {-4, 3}, {20, 5}}},
                        {13, 7, 28, {{20, 9}, {20, 9}, {-4, -2}}},
                        {13, 7, 7, {{9, 27}, {9, 27}, {9, 0}}}};
  Sequence sequence;
  const std::vector<uint32_t> background = randomPixels(sequence, kWidth * kHeight, 0);
  for (const Case& c : cases)
    for (const uint32_t opacity : {255u, 77u})
      for (const int level : allLevels()) {
        const std::vector<uint32_t> texels = randomPixels(sequence, c.width * c.height, kKey);
        const TextureView texture{texels.data(), c.width, c.height, kKey};
        Renderer r(kWidth, kHeight);
        r.setSimdLevel(level);
        r.createSprite(1, c.width, c.height, true);
        r.spriteSurface(1)->pixels = texels;
        r.setSpriteKey(1, kKey);
        r.createSprite3D(1);
        r.zoomSprite3D(1, c.width, c.zoomHeight);
        r.backBuffer().pixels = background;
        ASSERT_TRUE(r.begin3D());
        for (const Place& place : c.places) r.showSprite3D(1, place.x, place.y, static_cast<int>(opacity));
        r.end3D();

        // Rows step by a whole fraction of a texel: (y - place.y + 0.5) texel rows over the
        // stretch, less the half texel of the bilinear taps.
        const int stretch = c.zoomHeight / c.height;
        std::vector<uint32_t> expected = background;
        std::vector<uint32_t> samples(c.width);
        for (const Place& place : c.places) {
          const int x0 = std::max(place.x, 0), x1 = std::min(place.x + c.width, kWidth);
          for (int y = std::max(place.y, 0); y < std::min(place.y + c.zoomHeight, kHeight); ++y) {
            const int64_t u = int64_t{x0 - place.x} << 16;
            const int64_t v = (int64_t{2 * (y - place.y) + 1} << 15) / stretch - 32768;
            SampleBilinearClamped(texture, u, v, 65536, 0, x1 - x0, samples.data());
            BlendPremultipliedSpan(expected.data() + y * kWidth + x0, samples.data(), x1 - x0,
                                   opacity, kSimdNone);
          }
        }
        EXPECT_EQ(r.backBuffer().pixels, expected)
            << c.width << " x " << c.height << " to " << c.zoomHeight << " at " << c.places[0].x
            << ", " << c.places[0].y << " opacity " << opacity << nameOf(level);
      }
}

}  // namespace
}  // namespace brontavel
