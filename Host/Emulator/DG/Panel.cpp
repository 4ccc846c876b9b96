// Panels, their items and palettes: observers, enabling, resizing and the host's live palettes.
#include "Emulator.hpp"

#include <algorithm>
#include <atomic>

namespace DG {

namespace {
std::atomic<Int32> nextPanelId{1};
}  // namespace

PanelObserver::~PanelObserver() = default;

void PanelObserver::PanelResized(const PanelResizeEvent& /*event*/) {}

void PanelObserver::PanelCloseRequested(const PanelCloseRequestEvent& /*event*/, bool* /*accepted*/) {}

Panel::Panel(GSResModule resModule, GSResID resId, GSResModule /*dialogIconModule*/)
    : resModule(resModule), resId(resId), id(nextPanelId++)
{
}

Panel::~Panel() = default;

void Panel::Attach(PanelObserver& observer)
{
    if (!observers.Contains(&observer))
        observers.Push(&observer);
}

void Panel::Detach(PanelObserver& observer)
{
    UIndex index = observers.FindFirst(&observer);
    if (index != MaxUIndex)
        observers.Delete(index);
}

void Panel::BeginEventProcessing()
{
    processing = true;
}

void Panel::EndEventProcessing()
{
    processing = false;
}

void Panel::EnableItems()
{
    itemsEnabled = true;
    Emulator::Host::Get().Log("DG::Panel::EnableItems", std::to_string(resId));
}

void Panel::DisableItems()
{
    itemsEnabled = false;
    Emulator::Host::Get().Log("DG::Panel::DisableItems", std::to_string(resId));
}

void Panel::BeginMoveResizeItems()
{
    ++moveResizeDepth;
}

void Panel::EndMoveResizeItems()
{
    if (moveResizeDepth > 0)
        --moveResizeDepth;
}

void Panel::NotifyResized(Int16 dx, Int16 dy)
{
    if (!processing)
        return;
    const PanelResizeEvent event(this, dx, dy);
    // An observer may detach itself while handling the event.
    const GS::Array<PanelObserver*> receivers = observers;
    for (PanelObserver* observer : receivers)
        observer->PanelResized(event);
}

bool Panel::NotifyCloseRequested()
{
    if (!processing)
        return false;
    const PanelCloseRequestEvent event(this);
    bool accepted = false;
    const GS::Array<PanelObserver*> receivers = observers;
    for (PanelObserver* observer : receivers)
        observer->PanelCloseRequested(event, &accepted);
    return accepted;
}

void Panel::RegisterItem(Item* item)
{
    if (!items.Contains(item))
        items.Push(item);
}

void Panel::UnregisterItem(Item* item)
{
    UIndex index = items.FindFirst(item);
    if (index != MaxUIndex)
        items.Delete(index);
}

// ---- items

Item::Item(const Panel& panel, Int16 itemIndex) : panel(const_cast<Panel&>(panel)), index(itemIndex)
{
    // An item starts as large as its dialog.
    const auto& resources = Emulator::Host::Get().dialogResources;
    auto resource = resources.find(panel.GetResourceId());
    if (resource != resources.end()) {
        width = resource->second.width;
        height = resource->second.height;
    }
    this->panel.RegisterItem(this);
}

Item::~Item()
{
    panel.UnregisterItem(this);
}

void Item::Resize(Int16 dx, Int16 dy)
{
    width = Int16(width + dx);
    height = Int16(height + dy);
    Emulator::Host::Get().Log("DG::Item::Resize",
                              std::to_string(index) + ", " + std::to_string(dx) + ", " + std::to_string(dy));
}

void Item::SetSize(Int16 newWidth, Int16 newHeight)
{
    width = newWidth;
    height = newHeight;
}

bool Item::IsEnabled() const
{
    return panel.AreItemsEnabled();
}

// ---- palettes

Palette::Palette(GSResModule resModule, GSResID resId, GSResModule dialogIconModule, const GS::Guid& guid)
    : Panel(resModule, resId, dialogIconModule), guid(guid)
{
    Emulator::Host::Get().GetPalettes().push_back(this);
}

Palette::~Palette()
{
    auto& palettes = Emulator::Host::Get().GetPalettes();
    palettes.erase(std::remove(palettes.begin(), palettes.end(), this), palettes.end());
}

void Palette::Show(Int32 refCon)
{
    Emulator::Host& host = Emulator::Host::Get();
    host.Log("DG::Palette::Show", std::to_string(refCon));
    host.lastShowRefCon = refCon;
    visible = true;
}

void Palette::Hide()
{
    Emulator::Host::Get().Log("DG::Palette::Hide");
    visible = false;
}

}  // namespace DG
