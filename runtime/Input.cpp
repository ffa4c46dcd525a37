/*
 * Collects input events in a queue and turns them into component calls once per frame. The event
 * methods only append; beginFrame() takes the queue and handles it in arrival order, while click()
 * acts at once. A press chooses its click and drag targets by hit test and stores them in a
 * Pointer entry, and later moves and the release go to those stored targets. They are held as
 * Handles and looked up again before use, because a callback may destroy or disable a component.
 */
#include "runtime/Input.h"

#include <algorithm>

#include "runtime/AlphaGroup.h"
#include "runtime/BackKeyHandler.h"
#include "runtime/Component.h"
#include "runtime/HitTest.h"
#include "runtime/KeyHandler.h"
#include "runtime/PointerHandler.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/TextInput.h"

namespace rt {
namespace {

constexpr float kDragThreshold = 10.0f;  // pixels a press may wander and still be a tap

// Checked at the moment of each call: a target that has since been destroyed or disabled yields
// null, and the event is dropped.
PointerHandler* handlerOf(const Handle<Component>& h) {
  Component* c = h.get();
  if (!c || !c->isActiveAndEnabled()) return nullptr;
  return dynamic_cast<PointerHandler*>(c);
}

// The nearest active handler at or above `o`; with dragOnly, one that wants drags.
Component* findHandler(SceneObject* o, bool dragOnly) {
  // Walking up the parents lets a press on a child reach the handler that encloses it. With
  // dragOnly, a nearer handler that does not want drags is passed over for one further up.
  for (; o; o = o->parent()) {
    for (auto& c : o->components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && c->isActiveAndEnabled() && (!dragOnly || h->wantsDrag())) return c.get();
    }
  }
  return nullptr;
}

}  // namespace

void Input::pointerDown(int id, float x, float y) { queue_.push_back({Kind::Down, id, {x, y}, {}}); }
void Input::pointerMove(int id, float x, float y) { queue_.push_back({Kind::Move, id, {x, y}, {}}); }
void Input::pointerUp(int id, float x, float y) { queue_.push_back({Kind::Up, id, {x, y}, {}}); }
void Input::releaseBackKey() { queue_.push_back({Kind::Back, 0, {}, {}}); }
void Input::textEntered(std::string utf8) { queue_.push_back({Kind::Text, 0, {}, std::move(utf8)}); }
void Input::keyDown(Key key, bool shift) { queue_.push_back({Kind::Key, 0, {}, {}, key, shift}); }
void Input::hoverAt(float x, float y, bool inside) { queue_.push_back({inside ? Kind::Hover : Kind::Leave, 0, {x, y}, {}}); }

void Input::wheelAt(float x, float y, float notches) {
  Queued q{Kind::Wheel, 0, {x, y}, {}};
  q.notches = notches;
  queue_.push_back(q);
}

// Press and release enter the queue together, so the tap takes effect when beginFrame() next takes
// a batch, not during this call.
void Input::tapAt(float x, float y) {
  int id = nextSyntheticId_++;
  pointerDown(id, x, y);
  pointerUp(id, x, y);
}

// "Visible" means not faded out and, where several objects share the name, not covered: the
// first one whose centre a tap would actually reach wins (a window's control over the same-named
// one of the screen below it), else the first one that is not faded out.
bool Input::tapObject(const std::string& name) {
  auto shown = [](SceneObject* o) {
    float alpha = 1;
    // Enabled groups multiply up the parent chain: 0.5 inside 0.5 gives 0.25 and still counts as
    // shown, while a single 0 hides the object.
    for (SceneObject* p = o; p; p = p->parent())
      if (auto* g = p->getComponent<AlphaGroup>(); g && g->enabled()) alpha *= g->alpha();
    return alpha > 0;
  };
  SceneObject* target = nullptr;
  for (SceneObject* o : runtime_.findAllActive(name)) {
    if (!shown(o)) continue;
    if (!target) target = o;
    SceneObject* hit = hitTest(runtime_, o->rect().screenCenter()).object;
    if (hit && (hit == o || hit->isDescendantOf(*o))) {
      target = o;
      break;
    }
  }
  if (!target) return false;
  Vec2 c = target->rect().screenCenter();
  tapAt(c.x, c.y);
  return true;
}

// Sends only the click, with pointer id -1 and no press or release, and does no hit test, so a
// covered handler is clicked too.
void Input::click(Component& handler) {
  auto* h = dynamic_cast<PointerHandler*>(&handler);
  if (!h || !handler.isActiveAndEnabled()) return;
  if (auto* f = focused(); f && f != &handler) f->endEdit();
  const Vec2 c = handler.sceneObject().rect().screenCenter();
  Handle<Component> alive(&handler);  // the click may destroy it
  h->onPointerClick({-1, c, c, {}});
  if (Component* clicked = alive.get()) onClick.raise(*clicked);
}

// The focus switches before focusLost() runs, so code in that callback already sees the new field.
// Null clears the focus.
void Input::setFocus(TextInput* input) {
  TextInput* old = focused_.get();
  if (old == input) return;
  focused_ = Handle<TextInput>(input);
  if (old) old->focusLost();
}

// The result points into pointers_, so adding or erasing an entry can invalidate it.
Input::Pointer* Input::findPointer(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

// Only the last active handler visited is asked. If it declines, no other gets the key and
// beginFrame() records the release in backReleased_.
bool Input::offerBackKey() {
  BackKeyHandler* top = nullptr;
  runtime_.forEachActiveComponent([&top](Component& c) {
    if (auto* h = dynamic_cast<BackKeyHandler*>(&c)) top = h;
  });
  return top && top->onBackKey();
}

void Input::beginFrame() {
  if (queue_.empty()) return;  // an idle frame allocates nothing
  std::deque<Queued> batch;
  // Handlers may queue new input while the batch runs. The swap sends that to a later frame and
  // keeps this loop's iterators valid.
  batch.swap(queue_);
  for (auto& q : batch) {
    switch (q.kind) {
      case Kind::Down: handleDown(q.id, q.pos); break;
      case Kind::Move: handleMove(q.id, q.pos); break;
      case Kind::Up: handleUp(q.id, q.pos); break;
      case Kind::Back:
        if (!offerBackKey()) backReleased_ = true;
        break;
      case Kind::Text:
        if (auto* f = focused()) f->typeText(q.text);
        break;
      case Kind::Key: handleKey(q.key, q.shift); break;
      case Kind::Hover: handleHover(q.pos); break;
      case Kind::Leave: hovered_.reset(); break;
      case Kind::Wheel: handleWheel(q.pos, q.notches); break;
    }
  }
}

void Input::handleKey(Key key, bool shift) {
  // The focused field has first claim; a key it does not take goes to the last active KeyHandler
  // visited.
  if (auto* f = focused(); f && f->handleKey(key)) return;
  KeyHandler* top = nullptr;
  runtime_.forEachActiveComponent([&top](Component& c) {
    if (auto* h = dynamic_cast<KeyHandler*>(&c)) top = h;
  });
  if (top) top->onKey(key, shift);
}

void Input::handleHover(Vec2 pos) {
  if (!pointers_.empty()) return;  // a held button drags, it does not hover
  HitResult hit = hitTest(runtime_, pos);
  Component* handler = hit.object && hit.interactable ? findHandler(hit.object, false) : nullptr;
  hovered_ = Handle<Component>(handler);
}

void Input::handleWheel(Vec2 pos, float notches) {
  HitResult hit = hitTest(runtime_, pos);
  if (!hit.object || !hit.interactable || notches == 0) return;
  const PointerEvent e{0, pos, pos, {}};
  // The wheel event climbs from the hit object until some handler returns true, so one that
  // declines passes it to its ancestors.
  for (SceneObject* o = hit.object; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled() && h->onWheel(e, notches))
        return;
}

void Input::handleDown(int id, Vec2 pos) {
  hovered_.reset();
  // Presses that are ignored below have still cleared the hover and been counted.
  ++pressCount_;
  if (findPointer(id)) return;                       // already down: a repeated down
  if (!multiTouch_ && !pointers_.empty()) return;    // one touch at a time
  Pointer p{id, pos, pos, {}, {}, false};
  HitResult hit = hitTest(runtime_, pos);
  Component* handler = hit.object && hit.interactable ? findHandler(hit.object, false) : nullptr;
  if (auto* f = focused(); f && handler != f) f->endEdit();  // a tap elsewhere ends editing
  if (handler) p.pressed = Handle<Component>(handler);
  if (hit.object && hit.interactable)
    if (Component* d = findHandler(hit.object, true)) p.drag = Handle<Component>(d);
  // The entry is stored before the callback, which works from the local copy p.
  pointers_.push_back(p);
  if (auto* h = handlerOf(p.pressed)) h->onPointerDown({id, pos, pos, {}});
}

void Input::handleMove(int id, Vec2 pos) {
  Pointer* p = findPointer(id);
  if (!p) return;
  PointerEvent e{id, pos, p->press, pos - p->last};
  p->last = pos;
  if (!p->dragging) {
    // For a press at (100,100), a move to (106,106) is 8.5 pixels away and does nothing; (108,108)
    // is 11.3 and starts the drag. As `last` was updated meanwhile, that first drag event carries
    // a delta of (2,2).
    if ((pos - p->press).length() < kDragThreshold) return;
    PointerHandler* d = handlerOf(p->drag);
    if (!d) return;
    p->dragging = true;
    if (p->pressed.get() != p->drag.get())
      if (auto* h = handlerOf(p->pressed)) h->onPointerUp(e);  // the press became a drag
    // When one component is both targets, it stays in `pressed`, so handleUp() can still send it
    // onPointerUp after onEndDrag.
    if (p->pressed.get() != p->drag.get()) p->pressed.reset();
    d->onBeginDrag(e);
  }
  if (auto* d = handlerOf(p->drag)) d->onDrag(e);
}

void Input::handleUp(int id, Vec2 pos) {
  Pointer* p = findPointer(id);
  if (!p) return;
  // The copy outlives the erase, and the entry is gone before any callback runs.
  Pointer done = *p;
  pointers_.erase(pointers_.begin() + (p - pointers_.data()));
  PointerEvent e{id, pos, done.press, pos - done.last};
  if (done.dragging) {
    if (auto* d = handlerOf(done.drag)) d->onEndDrag(e);
    if (done.pressed.get() == done.drag.get())
      if (auto* h = handlerOf(done.pressed)) h->onPointerUp(e);
    // A drag never ends in a click, even when released over the component first pressed.
    return;
  }
  PointerHandler* h = handlerOf(done.pressed);
  if (!h) return;
  h->onPointerUp(e);
  HitResult hit = hitTest(runtime_, pos);
  Component* over = hit.object && hit.interactable ? findHandler(hit.object, false) : nullptr;
  // A click needs the release to find the same handler as the press, so sliding off a button
  // before letting go cancels it. The handler is looked up again because onPointerUp may have
  // disabled or destroyed it.
  if (over && over == done.pressed.get())
    if (auto* again = handlerOf(done.pressed)) {
      again->onPointerClick(e);
      if (Component* clicked = done.pressed.get()) onClick.raise(*clicked);
    }
}

}  // namespace rt
