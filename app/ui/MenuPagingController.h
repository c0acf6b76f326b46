#pragma once
// A container of screens with a scroll menu: a row of the child screens'
// titles along its top and, below it, a horizontally paging area with one
// page per child, side by side in list order. Tapping a title or swiping the
// area switches the page; the current title is drawn in the application blue
// with a line under it. The children's views are loaded with the container's.
//
//     auto pages = MenuPagingController::make(children, 0, parentScreen);
//     // pages->view() fills the parent's view from the top offset down.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

class MenuPagingController : public platform::UIViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr double kMenuHeight = 36;

    // Adds the container as a child of the parent and its view as a subview
    // of the parent's view, topBarHeight below the parent's top edge.
    static std::shared_ptr<MenuPagingController> make(std::vector<std::shared_ptr<platform::UIViewController>> pages,
                                                      double topBarHeight,
                                                      const std::shared_ptr<platform::UIViewController>& parent);

    MenuPagingController(std::vector<std::shared_ptr<platform::UIViewController>> pages, platform::CGRect frame);

    std::size_t currentPage() const { return currentPage_; }
    // Shows the page (out of range: nothing).
    void selectPage(std::size_t index, bool animated);
    const std::vector<std::shared_ptr<platform::UIViewController>>& pages() const { return pages_; }
    const std::shared_ptr<platform::UIScrollView>& menu() const { return menu_; }
    const std::vector<std::shared_ptr<platform::UIButton>>& titleButtons() const { return titleButtons_; }
    const std::shared_ptr<platform::UIScrollView>& pageArea() const { return pageArea_; }

    void loadView() override;
    void viewDidLoad() override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::UIScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndScrollingAnimation(platform::UIScrollView& scrollView) override;

private:
    void buildMenu();
    void buildPages();
    // Marks the title of the page the area shows.
    void followPageArea();
    void markTitle(std::size_t index);

    std::vector<std::shared_ptr<platform::UIViewController>> pages_;
    platform::CGRect frame_;
    std::shared_ptr<platform::UIScrollView> menu_;
    std::vector<std::shared_ptr<platform::UIButton>> titleButtons_;
    std::shared_ptr<platform::UIView> indicator_;
    std::shared_ptr<platform::UIScrollView> pageArea_;
    std::size_t currentPage_ = 0;
};
