/*
 * Checks the geometry that UI images generate, without rendering any pixels. The fill cases build
 * a mesh for a partly filled image and compare its covered share and centre of mass with a table
 * of expected values, so a fill of the right size on the wrong side still fails. Two further tests
 * cover fitting a sprite by its aspect ratio and the patches of a sliced image.
 */
#include "ui_fixture.h"

namespace uitest {
namespace {

struct FillCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
  // only letters, digits and underscores.
  const char* name;
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  // May lie outside 0..1: the clamped rows expect 1.7 to cover everything and -0.5 nothing.
  float amount;
  float area;     // share of the rectangle
  // y grows upwards, so the top-right quadrant has its centre at {0.75, 0.75}. Not checked when
  // area is 0.
  Vec2 centroid;  // of the covered part, in 0..1 of the rectangle
};

class FillTest : public UiTest, public ::testing::WithParamInterface<FillCase> {};

// Averages the triangle centres weighted by area, then maps the result from screen position to a
// share of sr. The mesh must cover some area, since the sum is divided by the total.
Vec2 Centroid(const UiMesh& m, const Rect& sr) {
  Vec2 acc{0};
  float total = 0;
  const auto& v = m.vertices();
  // Each three consecutive vertices form one triangle; there is no index list.
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
    // Half the cross product of two edges; the absolute value makes winding order irrelevant.
    float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    acc += (a + b + c) / 3.0f * area;
    total += area;
  }
  Vec2 p = acc / total;
  return {(p.x - sr.x) / sr.width, (p.y - sr.y) / sr.height};
}

// Fills cover the share they should, on the side they start from, also on a rectangle
// that is not square.
TEST_P(FillTest, CoversTheRightShareAndSide) {
  const FillCase& fc = GetParam();
  Image* img = AddImage("img", {0, 0}, {400, 200});
  img->SetType(ImageType::Filled);
  img->SetFillMethod(fc.method);
  img->SetFillOrigin(fc.origin);
  img->SetFillClockwise(fc.clockwise);
  img->SetFillAmount(fc.amount);
  UiMesh m;
  img->PopulateMesh(m);
  Rect sr = img->rectTransform().screenRect();
  EXPECT_NEAR(m.Area() / (sr.width * sr.height), fc.area, 1e-3f);
  // An empty fill has no centre: Centroid would divide zero by zero.
  if (fc.area > 0) {
    Vec2 c = Centroid(m, sr);
    EXPECT_NEAR(c.x, fc.centroid.x, 0.02f);
    EXPECT_NEAR(c.y, fc.centroid.y, 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(
        FillCase{"radial_quarter_top_cw",
                 FillMethod::Radial360,
                 FillOrigin::Top,
                 true,
                 0.25f,
                 0.25f,
                 {0.75f, 0.75f}},
        FillCase{"radial_quarter_top_ccw",
                 FillMethod::Radial360,
                 FillOrigin::Top,
                 false,
                 0.25f,
                 0.25f,
                 {0.25f, 0.75f}},
        FillCase{"radial_half_bottom_cw",
                 FillMethod::Radial360,
                 FillOrigin::Bottom,
                 true,
                 0.5f,
                 0.5f,
                 {0.25f, 0.5f}},
        FillCase{
            "radial_full", FillMethod::Radial360, FillOrigin::Left, true, 1.0f, 1.0f, {0.5f, 0.5f}},
        FillCase{"radial_none", FillMethod::Radial360, FillOrigin::Top, true, 0.0f, 0.0f, {0, 0}},
        FillCase{"horizontal_left",
                 FillMethod::Horizontal,
                 FillOrigin::Left,
                 true,
                 0.3f,
                 0.3f,
                 {0.15f, 0.5f}},
        FillCase{"horizontal_right",
                 FillMethod::Horizontal,
                 FillOrigin::Right,
                 true,
                 0.3f,
                 0.3f,
                 {0.85f, 0.5f}},
        FillCase{
            "vertical_top", FillMethod::Vertical, FillOrigin::Top, true, 0.5f, 0.5f, {0.5f, 0.75f}},
        FillCase{"clamped_above_one",
                 FillMethod::Horizontal,
                 FillOrigin::Left,
                 true,
                 1.7f,
                 1.0f,
                 {0.5f, 0.5f}},
        FillCase{"clamped_below_zero",
                 FillMethod::Horizontal,
                 FillOrigin::Left,
                 true,
                 -0.5f,
                 0.0f,
                 {0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
  Image* img = AddImage("img", {0, 0}, {300, 300});
  img->SetSprite(Sprite::Create(std::make_shared<Texture>(40, 20)));
  img->SetPreserveAspect(true);
  Rect r = img->drawRect();
  // The 40x20 sprite grows by the smaller of 300/40 and 300/20, so 7.5 gives 300x150.
  EXPECT_NEAR(r.width, 300, 1e-3f);
  EXPECT_NEAR(r.height, 150, 1e-3f);
  EXPECT_NEAR(r.center().y, 0, 1e-3f);
  img->SetPreserveAspect(false);
  EXPECT_NEAR(img->drawRect().height, 300, 1e-3f);
}

// Nine-slice keeps the corners at their pixel size and stretches the middle.
TEST_F(UiTest, SlicedImageKeepsItsBorders) {
  auto s = Sprite::Create(std::make_shared<Texture>(64, 64));
  s->border = {16, 16, 16, 16};
  Image* img = AddImage("img", {0, 0}, {400, 100});
  img->SetSprite(s);
  img->SetType(ImageType::Sliced);
  UiMesh m;
  img->PopulateMesh(m);
  // Nine patches of two triangles each, with no shared vertices: 54 in all.
  EXPECT_EQ(m.vertices().size(), 9u * 6u);
  EXPECT_NEAR(m.Area(), 400 * 100, 1e-2f);
  // The bottom-left corner patch spans 16 pixels with the sprite's first 16 texels.
  const UiVertex& bl = m.vertices()[0];
  // Relies on vertex order: the bottom-left patch comes first, and its vertices 0 and 2 are
  // opposite corners.
  const UiVertex& tr = m.vertices()[2];
  EXPECT_NEAR(tr.position.x - bl.position.x, 16, 1e-3f);
  // 16 of 64 texels is a quarter of the texture's width.
  EXPECT_NEAR(tr.uv.x - bl.uv.x, 0.25f, 1e-4f);
}

}  // namespace
}  // namespace uitest
