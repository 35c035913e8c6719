// Packs the rasterised interface art into atlas pages.
//   dr_artpack <out dir> <svg dir> <png dir>
// Every <svg dir>/NAME.svg must have been rasterised to <png dir>/NAME.png. An SVG may
// declare nine-slice borders in pixels on its root element: data-slice="24" or
// data-slice="left bottom right top". Writes <out dir>/ui_atlas_N.png and the index
// <out dir>/ui_atlas.txt that SpriteLibrary reads.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPage = 1024;
constexpr int kPad = 2;  // edge pixels repeated around each sprite so filtering never bleeds

// One sprite on its way from PNG to atlas. The position is that of the image itself, inside its
// padding, and page stays -1 until the sprite is placed.
struct Art {
  std::string name;
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // Left, bottom, right, top, in the order of the attribute and of the index line.
  int border[4] = {0, 0, 0, 0};
  int page = -1, x = 0, y = 0;
};

[[noreturn]] void Die(const std::string& msg) {
  std::fprintf(stderr, "dr_artpack: %s\n", msg.c_str());
  std::exit(1);
}

// Fills the borders from the first data-slice found in the SVG text; without one they stay zero.
// The image size must already be loaded, since the borders are checked against it.
void ReadSlice(const fs::path& svg, Art& a) {
  std::ifstream in(svg);
  if (!in) Die(svg.string() + ": cannot read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  static const std::regex re(R"re(data-slice\s*=\s*"([^"]*)")re");
  if (!std::regex_search(text, m, re)) return;
  std::istringstream ss(m[1].str());
  std::vector<int> v;
  int n;
  while (ss >> n) v.push_back(n);
  // A single number applies to all four sides: "24" becomes 24 24 24 24.
  if (v.size() == 1) v = {v[0], v[0], v[0], v[0]};
  if (v.size() != 4 || std::any_of(v.begin(), v.end(), [](int b) { return b < 0; }))
    Die(svg.string() + ": data-slice must be one or four non-negative pixel counts");
  std::copy(v.begin(), v.end(), a.border);
  // Opposite borders may meet but not overlap. For a 48 pixel wide image, 24 and 24 pass, while 24
  // and 25 stop the tool.
  if (a.border[0] + a.border[2] > a.w || a.border[1] + a.border[3] > a.h)
    Die(svg.string() + ": data-slice borders are wider than the image");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Die("usage: dr_artpack <out dir> <svg dir> <png dir>");
  fs::path out = argv[1], svgDir = argv[2], pngDir = argv[3];
  std::vector<fs::path> svgs;
  for (const auto& e : fs::directory_iterator(svgDir))
    if (e.path().extension() == ".svg") svgs.push_back(e.path());
  // Directory order is unspecified; sorting gives the same input order to the packer and the index
  // on each run.
  std::sort(svgs.begin(), svgs.end());
  if (svgs.empty()) Die(svgDir.string() + ": no SVG files");

  std::vector<Art> arts;
  for (const fs::path& svg : svgs) {
    Art a;
    a.name = svg.stem().string();
    // The index separates its fields with spaces, so a space in a name would shift the fields
    // after it.
    if (a.name.find_first_of(" \t") != std::string::npos)
      Die(svg.string() + ": sprite names cannot hold spaces");
    fs::path png = pngDir / (a.name + ".png");
    int n = 0;
    // The 4 asks for RGBA whatever the PNG holds, which the copying below relies on.
    unsigned char* px = stbi_load(png.string().c_str(), &a.w, &a.h, &n, 4);
    if (!px) Die(png.string() + ": cannot load (" + stbi_failure_reason() + ")");
    a.px.assign(px, px + static_cast<size_t>(a.w) * a.h * 4);
    stbi_image_free(px);
    // With 2 pixels of padding on each side, the largest sprite side is 1020. This also ensures
    // that any single sprite fits an empty page.
    if (a.w + 2 * kPad > kPage || a.h + 2 * kPad > kPage)
      Die(png.string() + ": larger than an atlas page");
    ReadSlice(svg, a);
    arts.push_back(std::move(a));
  }

  // Pack page by page until every sprite has a place.
  std::vector<std::vector<unsigned char>> pages;
  size_t placed = 0;
  while (placed < arts.size()) {
    std::vector<stbrp_rect> rects;
    // Offers the packer only sprites still without a page, each enlarged by its padding. The id is
    // the index into arts, which leads back from a rectangle to its sprite.
    for (size_t i = 0; i < arts.size(); ++i)
      if (arts[i].page < 0)
        rects.push_back({static_cast<int>(i), arts[i].w + 2 * kPad, arts[i].h + 2 * kPad, 0, 0, 0});
    // As many nodes as the page is wide, which lets stb_rect_pack work at full pixel precision.
    std::vector<stbrp_node> nodes(kPage);
    stbrp_context ctx;
    stbrp_init_target(&ctx, kPage, kPage, nodes.data(), static_cast<int>(nodes.size()));
    stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()));
    int page = static_cast<int>(pages.size());
    std::vector<unsigned char> img(static_cast<size_t>(kPage) * kPage * 4, 0);
    size_t before = placed;
    for (const stbrp_rect& r : rects) {
      // What did not fit keeps page -1 and is offered again for the next page.
      if (!r.was_packed) continue;
      Art& a = arts[static_cast<size_t>(r.id)];
      a.page = page;
      a.x = r.x + kPad;
      a.y = r.y + kPad;
      // Runs over the padded area, so the loop starts at negative coordinates.
      for (int yy = -kPad; yy < a.h + kPad; ++yy)
        for (int xx = -kPad; xx < a.w + kPad; ++xx) {
          // Clamping repeats the nearest edge pixel in the padding. For a width of 10, column -2
          // reads column 0 and column 11 reads column 9.
          int sx = std::clamp(xx, 0, a.w - 1), sy = std::clamp(yy, 0, a.h - 1);
          const unsigned char* s = &a.px[(static_cast<size_t>(sy) * a.w + sx) * 4];
          unsigned char* d = &img[(static_cast<size_t>(a.y + yy) * kPage + (a.x + xx)) * 4];
          std::copy(s, s + 4, d);
        }
      ++placed;
    }
    // Without progress the outer loop would go on adding empty pages forever.
    if (placed == before) Die("could not place any sprite on a fresh page");
    pages.push_back(std::move(img));
  }

  fs::create_directories(out);
  std::ostringstream index;
  index << "# interface atlas index, written by dr_artpack\n";
  for (size_t p = 0; p < pages.size(); ++p) {
    std::string file = "ui_atlas_" + std::to_string(p) + ".png";
    if (!stbi_write_png((out / file).string().c_str(), kPage, kPage, 4, pages[p].data(), kPage * 4))
      Die((out / file).string() + ": cannot write");
    index << "page " << p << " " << file << "\n";
  }
  for (const Art& a : arts)
    index << "sprite " << a.name << " " << a.page << " " << a.x << " " << a.y << " " << a.w << " "
          << a.h << " " << a.border[0] << " " << a.border[1] << " " << a.border[2] << " "
          << a.border[3] << "\n";
  // The index is written under a temporary name and then renamed, after the pages it refers to.
  // The inner block closes the stream, and so flushes it, before the rename.
  fs::path tmp = out / "ui_atlas.txt.tmp";
  {
    std::ofstream f(tmp);
    f << index.str();
    if (!f) Die(tmp.string() + ": cannot write");
  }
  fs::rename(tmp, out / "ui_atlas.txt");
  return 0;
}
