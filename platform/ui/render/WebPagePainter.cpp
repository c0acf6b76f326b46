#include "platform/ui/render/Painters.h"
#include "platform/ui/UIWebView.h"

namespace platform::render {

// A web page is not fetched here: its address stands where the page would be.
bool paintWebPage(UIView& view, PaintContext& context) {
    auto* page = dynamic_cast<UIWebView*>(&view);
    if (!page) return false;
    const CGSize size = page->bounds().size;
    if (!page->backgroundColor()) context.canvas.fillRect(CGRect{{0, 0}, size}, 0, Color::grey(1));
    const std::string address = page->requests().empty() ? "" : page->requests().back();
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    layout.maxLines = 3;
    layout.lineBreak = NSLineBreakMode::ByCharWrapping;
    context.canvas.drawText({TextRun{address, 13, false, Color::grey(0.5)}}, CGRectMake(16, 0, size.width - 32, size.height),
                            layout);
    return true;
}

}  // namespace platform::render
