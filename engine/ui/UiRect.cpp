/*
 * Derives an object's size and local position from its parent's box, the anchors, the pivot, an
 * offset and a size delta. Layout does the placing; the setters change its inputs and mark the
 * object for another pass. The transform may also be moved directly, so Layout keeps the position
 * it last wrote and folds any difference into the offset.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"

namespace ht {

void UiRect::Configure(const Properties& p) {
  // Read first, so anchorMin or anchorMax can still override one end.
  if (p.Has("anchor")) anchorMin = anchorMax = p.GetVec2("anchor", anchorMin);
  anchorMin = p.GetVec2("anchorMin", anchorMin);
  anchorMax = p.GetVec2("anchorMax", anchorMax);
  pivot = p.GetVec2("pivot", pivot);
  anchoredPosition = p.GetVec2("position", anchoredPosition);
  sizeDelta = p.GetVec2("size", sizeDelta);
  size_ = sizeDelta;
}

bool UiRect::ContainsLocal(Vec2 local) const {
  const Vec2 mn = rectMin();
  return local.x >= mn.x && local.y >= mn.y && local.x <= mn.x + size_.x &&
         local.y <= mn.y + size_.y;
}

void UiRect::SetSize(Vec2 size) {
  // Inverts Layout's size sum: 1000 wanted in a 1080 wide parent with anchors 0 and 1 stores -80.
  sizeDelta = {size.x - parentSize_.x * (anchorMax.x - anchorMin.x),
               size.y - parentSize_.y * (anchorMax.y - anchorMin.y)};
  size_ = size;
  if (HasOwner()) gameObject().MarkLayoutDirty();
}

void UiRect::SetAnchoredPosition(Vec2 position) {
  const Vec2 delta = position - anchoredPosition;
  anchoredPosition = position;
  if (!HasOwner()) return;
  gameObject().MarkLayoutDirty();
  Vec3 local = transform().localPosition();
  local.x += delta.x;
  local.y += delta.y;
  transform().SetLocalPosition(local);
  // The record moves along with the transform; otherwise Layout would add the same delta again.
  if (laidOut_) lastLocal_ = lastLocal_ + delta;
}

void UiRect::Drive(Vec2 aMin, Vec2 aMax, Vec2 position, Vec2 size) {
  anchorMin = aMin;
  anchorMax = aMax;
  anchoredPosition = position;
  sizeDelta = size;
  // Drops the record, so an earlier transform move is not added to the driven position.
  laidOut_ = false;
  if (HasOwner()) gameObject().MarkLayoutDirty();
}

void UiRect::Layout(Vec2 parentMin, Vec2 parentSize) {
  Transform& t = transform();
  Vec3 local = t.localPosition();
  // A transform moved from 100 to 130 since the last layout adds 30 to the offset.
  if (laidOut_ && (local.x != lastLocal_.x || local.y != lastLocal_.y))
    anchoredPosition = anchoredPosition + (local.xy() - lastLocal_);
  parentSize_ = parentSize;
  const Vec2 refMin = {parentMin.x + parentSize.x * anchorMin.x,
                       parentMin.y + parentSize.y * anchorMin.y};
  const Vec2 span = {parentSize.x * (anchorMax.x - anchorMin.x),
                     parentSize.y * (anchorMax.y - anchorMin.y)};
  size_ = {span.x + sizeDelta.x, span.y + sizeDelta.y};
  if (size_.x < 0) size_.x = 0;
  if (size_.y < 0) size_.y = 0;
  local.x = refMin.x + span.x * pivot.x + anchoredPosition.x;
  local.y = refMin.y + span.y * pivot.y + anchoredPosition.y;
  t.SetLocalPosition(local);
  lastLocal_ = local.xy();
  laidOut_ = true;
}

}  // namespace ht
