#pragma once
// The in-memory store shared by the process: objects under text keys, kept
// for the life of the process or until the home tab's logout empties it.
// Writers store shared pointers, so a read returns the stored object itself
// and changes a reader makes are seen by later readers. Main thread only.

#include <any>
#include <map>
#include <optional>
#include <string>

class DataCenter {
public:
    static DataCenter& sharedInstance();

    std::map<std::string, std::any>& dataDict() { return dataDict_; }
    void setData(const std::string& key, std::any value) { dataDict_[key] = std::move(value); }
    // The value under the key; none when nothing is stored there.
    std::optional<std::any> getData(const std::string& key) const;

private:
    DataCenter() = default;
    std::map<std::string, std::any> dataDict_;
};
