#include "ui/TextShadow.h"

#include <cstring>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(TextShadow);

namespace {

float Luminance(Rgba c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

}  // namespace

Node* TextShadow::shadow() const {
  Text* t = shadow_.Get();
  return t ? t->node() : nullptr;
}

void TextShadow::OnCreated() {
  shadow_ = nullptr;  // a copy of a live text starts without one; it makes its own
}

void TextShadow::OnEnabled() {
  if (Node* s = shadow()) s->SetActive(true);
  Sync();
}

void TextShadow::OnDisabled() {
  if (Node* s = shadow()) s->SetActive(false);
}

void TextShadow::OnAfterFrame() {
  Sync();
}

void TextShadow::OnDestroyed() {
  if (Node* s = shadow()) scene().Destroy(s);
  shadow_ = nullptr;
}

void TextShadow::Sync() {
  Node* self = node();
  Text* text = self ? self->GetComponent<Text>() : nullptr;
  RectTransform* rt = self ? self->GetComponent<RectTransform>() : nullptr;
  Node* parent = self ? self->parent() : nullptr;
  if (!text || !rt || !parent) return;

  Text* st = shadow_.Get();
  if (!st) {
    Node* n = scene().CreateNode(self->name() + "_Shadow", parent);
    n->SetLayer(self->layer());
    n->AddComponent<RectTransform>();
    st = n->AddComponent<Text>();
    st->SetRaycastTarget(false);
    shadow_ = st;
  }
  Node* sn = st->node();
  // Pools move a text between parents; the shadow goes along and stays just behind it.
  if (sn->parent() != parent) sn->SetParent(parent, false);
  const int mine = self->GetSiblingIndex();
  const int its = sn->GetSiblingIndex();
  if (its != mine - 1) sn->SetSiblingIndex(its < mine ? mine - 1 : mine);

  // Compared first: copying the strings every frame would allocate for any text past a few letters.
  if (st->text() != text->text()) st->SetText(text->text());
  if (st->font() != text->font()) st->SetFont(text->font());
  st->SetFontSize(text->fontSize());
  st->SetResizeTextForBestFit(text->resizeTextForBestFit());
  st->SetResizeTextMinSize(text->resizeTextMinSize());
  st->SetFontStyle(text->fontStyle());
  st->SetAlignment(text->alignment());
  st->SetRichText(false);  // tag colours would put the text's own colours back on the shadow
  st->SetLineSpacing(text->lineSpacing());
  st->SetHorizontalOverflow(text->horizontalOverflow());
  const Rgba c = text->drawColor();
  const Rgba back = Luminance(c) < 0.4f ? LightColor : DarkColor;
  st->SetColor(back.WithAlpha(back.a * c.a));

  auto* srt = sn->GetComponent<RectTransform>();
  srt->SetAnchorMin(rt->anchorMin());
  srt->SetAnchorMax(rt->anchorMax());
  srt->SetPivot(rt->pivot());
  srt->SetSizeDelta(rt->sizeDelta());
  // Set only when they differ (bit for bit): a move, even to where it stands, tells the whole tree
  // something changed, and every placement checked after it is checked again.
  const Vec3 scale = self->localScale();
  const Quat turn = self->localRotation();
  const Vec3 shadowScale = sn->localScale();
  const Quat shadowTurn = sn->localRotation();
  if (std::memcmp(&shadowScale, &scale, sizeof scale) != 0) sn->SetLocalScale(scale);
  if (std::memcmp(&shadowTurn, &turn, sizeof turn) != 0) sn->SetLocalRotation(turn);
  srt->SetAnchoredPosition(rt->anchoredPosition() + Vec2(Offset.x * scale.x, Offset.y * scale.y));
}

void TextShadow::Reflect(Reflector& r) {
  r.Field("Offset", Offset);
  r.Field("DarkColor", DarkColor);
  r.Field("LightColor", LightColor);
}

}  // namespace morvane
