#include "platform/ui/render/Painters.h"
#include "platform/ui/UIWebView.h"

namespace platform::render {

// A page shows its address on a line of its own and, once loaded, its text
// below it, wrapped to the view's width; scripts, styles and pictures are not
// shown.
bool paintWebPage(UIView& view, PaintContext& context) {
    auto* page = dynamic_cast<UIWebView*>(&view);
    if (!page) return false;
    const CGSize size = page->bounds().size;
    if (!page->backgroundColor()) context.canvas.fillRect(CGRect{{0, 0}, size}, 0, Color::grey(1));
    constexpr double margin = 16, addressHeight = 24;
    TextLayout addressLine;
    addressLine.alignment = NSTextAlignment::Center;
    addressLine.lineBreak = NSLineBreakMode::ByTruncatingMiddle;
    const std::string address = page->requests().empty() ? "" : page->requests().back();
    context.canvas.drawText({TextRun{address, 13, false, Color::grey(0.5)}},
                            CGRectMake(margin, 0, size.width - 2 * margin, addressHeight), addressLine);
    TextLayout body;
    body.maxLines = 0;
    body.lineBreak = NSLineBreakMode::ByWordWrapping;
    body.topAligned = true;
    context.canvas.drawText({TextRun{page->pageText(), 15, false, Color::grey(0.1)}},
                            CGRectMake(margin, addressHeight + 8, size.width - 2 * margin,
                                       size.height - addressHeight - 8),
                            body);
    return true;
}

}  // namespace platform::render
