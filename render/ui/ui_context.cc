/*
 * Sets up the Calyvane instance with two static callbacks and passes atlas calls on to the Impl.
 * The callbacks recover the Impl from userData to reach its fonts and shaper, and they report
 * trouble as result codes, which checkUiCalyvane turns into exceptions on the caller's side.
 */
#include "render/ui/ui_context.h"

#include <climits>
#include <stdexcept>

#include "render/ui/ui_context_impl.h"

namespace korvel {
namespace {

constexpr std::uint32_t kCalyvaneCapacity = 4096;
constexpr std::uint64_t kCalyvaneScratch = 2097152;

UiContext::Impl& implOf(void* userData) { return *static_cast<UiContext::Impl*>(userData); }

}  // namespace

void checkUiCalyvane(CalyvaneResult result) {
    if (result == CALYVANE_OK) return;
    if (result == CALYVANE_CAPACITY) throw std::length_error("Calyvane frame capacity exceeded");
    throw std::logic_error("Invalid Calyvane frame operation");
}

UiContext::UiContext(const UiFonts& fonts) : impl_(std::make_unique<Impl>(fonts)) {
    CalyvaneDesc desc{};
    desc.capacity = kCalyvaneCapacity;
    desc.scratchBytes = kCalyvaneScratch;
    desc.metrics = fontMetrics;
    desc.shape = shapeText;
    // The Impl sits on the heap and the context cannot be copied, so this pointer holds for the
    // Impl's whole life.
    desc.userData = impl_.get();
    CalyvaneInstance* instance = nullptr;
    checkUiCalyvane(calyvaneCreate(&desc, &instance));
    impl_->calyvane.reset(instance);
}

// Defaulted here because deleting the Impl needs its full type, which the header only declares.
UiContext::~UiContext() = default;

CalyvaneInstance* UiContext::calyvane() const { return impl_->calyvane.get(); }

CalyvaneResult UiContext::fontMetrics(void* userData, std::uint32_t fontKey, CalyvaneMetrics* out) {
    Impl& impl = implOf(userData);
    // An invalid font key gives the same code as a null pointer, before any font is selected.
    if (out == nullptr || !isValidUiFontKey(fontKey, impl.secondFontSet.has_value())) return CALYVANE_NULL_POINTER;
    *out = uiMetrics(selectUiFont(impl.fontSet, nullptr, fontKey), fontKey);
    return CALYVANE_OK;
}

CalyvaneResult UiContext::shapeText(void* userData, CalyvaneTextSpan text, std::uint32_t fontKey, std::uint32_t maximum,
                                    CalyvaneShapedGlyph* records, std::uint32_t* count) {
    Impl& impl = implOf(userData);
    if (count == nullptr || !isValidUiFontKey(fontKey, impl.secondFontSet.has_value())) return CALYVANE_NULL_POINTER;
    // HarfBuzz takes an int length; longer runs cannot fit any glyph room anyway.
    if (text.length > INT_MAX) return CALYVANE_CAPACITY;
    *count = impl.shaper.shapeRun(impl.fontSet, text.utf8, static_cast<std::uint32_t>(text.length), fontKey, maximum,
                                  records);
    // A count above the maximum stays in *count along with the capacity result.
    return *count > maximum ? CALYVANE_CAPACITY : CALYVANE_OK;
}

const Image& UiContext::atlasImage() const { return impl_->atlas.image(); }

std::uint32_t UiContext::atlasRevision() const { return impl_->atlas.revision(); }

std::span<const AtlasRect> UiContext::atlasDirtyRects(std::uint32_t since) const {
    return impl_->atlas.dirtyRects(since);
}

bool UiContext::putImage(std::uint64_t key, const Image& image) { return impl_->atlas.placeSprite(key, image); }

void UiContext::resetAtlas() {
    // A new atlas starts at revision 1, which an old copy might already hold and so take itself
    // for current. Going from 9 to 10 instead makes a copy at 9 fetch the whole image.
    const std::uint32_t revision = impl_->atlas.revision();
    impl_->atlas = UiAtlas();
    impl_->atlas.setRevision(revision + 1);
}

}  // namespace korvel
