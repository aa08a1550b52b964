/*
 * Checks the table of page files embedded in the program: lookup by URL path, Brotli unpacking and
 * the choice of content type. The tests compress their own small files and describe them with
 * EmbeddedFile entries, which point into the packed vectors, so those vectors have to outlive the
 * entries.
 */
#include "page_store/page_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wavelorn::page_store {
namespace {

std::vector<std::uint8_t> compress(const std::string& raw) {
  // The buffer gets the encoder's upper bound for this input. size goes in as the capacity and
  // comes back as the length written, to which the vector is then cut.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(raw.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, raw.size(),
                                    reinterpret_cast<const std::uint8_t*>(raw.data()), &size, out.data()));
  out.resize(size);
  return out;
}

std::string as_text(const bridge::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PageTable, AnswersStoredFilesDecompressedWithTheirContentType) {
  const std::string html = "<!doctype html><title>Wavelorn</title>";
  // 5010 bytes that pack down to very few, so the unpacked text is far longer than the stored
  // data.
  const std::string script = std::string(5000, 'x') + "export {};";
  const auto packed_html = compress(html);
  const auto packed_script = compress(script);
  const EmbeddedFile files[] = {
      {"index.html", packed_html.data(), packed_html.size(), html.size(), true},
      {"app.js", packed_script.data(), packed_script.size(), script.size(), true},
  };
  const PageTable table({files, files + 2});

  const auto start = table.find("/");
  ASSERT_TRUE(start);
  EXPECT_EQ(as_text(start->bytes), html);
  EXPECT_EQ(start->content_type, "text/html; charset=utf-8");

  const auto app = table.find("/app.js");
  ASSERT_TRUE(app);
  EXPECT_EQ(as_text(app->bytes), script);
  EXPECT_EQ(app->content_type, "text/javascript; charset=utf-8");

  EXPECT_FALSE(table.find("/missing.js"));
  // The request must not be resolved to index.html, although a file system would see it that way.
  EXPECT_FALSE(table.find("/../index.html"));
}

TEST(PageTable, ChoosesContentTypesByExtension) {
  EXPECT_EQ(content_type_for("style.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("dsp.WASM"), "application/wasm");
  EXPECT_EQ(content_type_for("icon.png"), "image/png");
  EXPECT_EQ(content_type_for("LICENSE"), "application/octet-stream");
}

TEST(PageTable, RefusesADamagedEntryInsteadOfServingGarbage) {
  // Four bytes that claim to unpack to 100; unpack has to throw rather than return a partial page.
  const std::uint8_t junk[] = {1, 2, 3, 4};
  const EmbeddedFile file{"index.html", junk, sizeof junk, 100, true};
  EXPECT_THROW(unpack(file), std::runtime_error);
}

}  // namespace
}  // namespace wavelorn::page_store
