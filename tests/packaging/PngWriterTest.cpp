// Writing PNG files: what is read back is the picture that was written, with a palette or
// without, transparency included; and a file that cannot be written is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PngWriter.h"
#include "Support.h"

namespace packaging {
namespace {

// A width x height picture whose pixel i has colour (i % colours), each colour differing in
// every channel and in alpha, so that swapped channels or palette entries show.
RgbaPicture Picture(int width, int height, int colours) {
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(width * height * 4u)};
    for (int i = 0; i < width * height; ++i) {
        const int c = i % colours;
        std::uint8_t* pixel = &picture.rgba[i * 4u];
        pixel[0] = static_cast<std::uint8_t>(c * 7);
        pixel[1] = static_cast<std::uint8_t>(c * 3 + 1);
        pixel[2] = static_cast<std::uint8_t>(255 - c);
        pixel[3] = static_cast<std::uint8_t>(c % 2 ? 255 : c / 2);
    }
    return picture;
}

TEST(PngWriterTest, ReadsBackThePicture) {
    struct Case {
        const char* name;
        RgbaPicture picture;
    };
    const Case cases[] = {
        {"one colour", Picture(5, 3, 1)},
        {"256 colours, the most a palette holds", Picture(32, 16, 256)},
        {"257 colours", Picture(32, 16, 257)},
        {"a colour for every pixel", Picture(40, 30, 1200)},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.Path() / "picture.png";
        std::string error;
        ASSERT_TRUE(WritePng(file.string(), c.picture, &error)) << error;
        const auto read = ReadPng(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width, c.picture.width);
        EXPECT_EQ(read->height, c.picture.height);
        EXPECT_TRUE(read->rgba == c.picture.rgba);
        EXPECT_TRUE(PngDataIsCompressed(file));
    }
}

TEST(PngWriterTest, ReportsAFileThatCannotBeWritten) {
    const TempDir dir;
    std::string error;
    EXPECT_FALSE(WritePng((dir.Path() / "no-such-folder" / "picture.png").string(),
                          Picture(2, 2, 2), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace packaging
