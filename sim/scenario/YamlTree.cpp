// YamlTree.cpp - building the small tree from the YAML library's parser events.
#include "YamlTree.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <istream>
#include <streambuf>

namespace vovsim {

namespace {

// The text as a stream without a copy of it.
class TextBuf : public std::streambuf {
 public:
  explicit TextBuf(std::string_view text) {
    char *begin = const_cast<char *>(text.data());  // only read through the get area
    setg(begin, begin, begin + text.size());
  }
};

uint32_t Place(int value) { return value < 0 ? 0 : static_cast<uint32_t>(value) + 1; }

}  // namespace

// The parser's events in order: each node is linked to the container that is open, and
// containers are closed in the order they were opened.
class Builder : public YAML::EventHandler {
 public:
  explicit Builder(YamlTree *tree) : tree_(*tree) {}

  void OnDocumentStart(const YAML::Mark &) override {}
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark &mark, YAML::anchor_t anchor) override {
    Add(YamlNode::NULL_NODE, mark, anchor);
  }

  void OnAlias(const YAML::Mark &mark, YAML::anchor_t anchor) override {
    const uint32_t i = Add(YamlNode::ALIAS, mark, YAML::NullAnchor);
    // The parser refuses an alias of an anchor it has not seen.
    tree_.nodes_[i].first = anchor < anchors_.size() ? anchors_[anchor] : YamlNode::NONE;
  }

  void OnScalar(const YAML::Mark &mark, const std::string &, YAML::anchor_t anchor,
                const std::string &value) override {
    const uint32_t i = Add(YamlNode::SCALAR, mark, anchor);
    YamlTree::Data &d = tree_.nodes_[i];
    d.text = static_cast<uint32_t>(tree_.texts_.size());
    d.length = static_cast<uint32_t>(value.size());
    tree_.texts_ += value;
  }

  void OnSequenceStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value style) override {
    Open(YamlNode::SEQUENCE, mark, anchor, style);
  }
  void OnSequenceEnd() override { open_.pop_back(); }

  void OnMapStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value style) override {
    Open(YamlNode::MAP, mark, anchor, style);
  }
  void OnMapEnd() override { open_.pop_back(); }

 private:
  struct OpenNode {
    uint32_t index, last;
  };

  void Open(uint8_t kind, const YAML::Mark &mark, YAML::anchor_t anchor,
            YAML::EmitterStyle::value style) {
    const uint32_t i = Add(kind, mark, anchor);
    tree_.nodes_[i].flow = style == YAML::EmitterStyle::Flow;
    open_.push_back({i, YamlNode::NONE});
  }

  uint32_t Add(uint8_t kind, const YAML::Mark &mark, YAML::anchor_t anchor) {
    if (tree_.nodes_.size() >= YamlNode::NONE - 1)
      throw YAML::ParserException(mark, "too many nodes");
    const auto i = static_cast<uint32_t>(tree_.nodes_.size());
    YamlTree::Data d;
    d.kind = kind;
    if (!mark.is_null()) {
      d.line = Place(mark.line);
      d.column = Place(mark.column);
    }
    tree_.nodes_.push_back(d);
    if (open_.empty()) {
      if (tree_.root_ == YamlNode::NONE) tree_.root_ = i;
    } else {
      OpenNode &parent = open_.back();
      (parent.last == YamlNode::NONE ? tree_.nodes_[parent.index].first
                                     : tree_.nodes_[parent.last].next) = i;
      parent.last = i;
      ++tree_.nodes_[parent.index].count;
    }
    if (anchor != YAML::NullAnchor) {
      if (anchors_.size() <= anchor) anchors_.resize(anchor + 1, YamlNode::NONE);
      anchors_[anchor] = i;
    }
    return i;
  }

  YamlTree &tree_;
  std::vector<OpenNode> open_;
  std::vector<uint32_t> anchors_;  // by the parser's anchor number
};

YamlTree::YamlTree(std::string_view text) {
  TextBuf buf(text);
  std::istream in(&buf);
  YAML::Parser parser(in);
  Builder builder(this);
  parser.HandleNextDocument(builder);
  nodes_.shrink_to_fit();
  texts_.shrink_to_fit();
}

YamlNode YamlTree::Root() const {
  return root_ == YamlNode::NONE ? YamlNode() : YamlNode(this, Resolve(root_));
}

uint32_t YamlTree::Resolve(uint32_t index) const {
  // An alias names a node made before it, never another alias.
  return index != YamlNode::NONE && nodes_[index].kind == YamlNode::ALIAS ? nodes_[index].first
                                                                          : index;
}

YamlNode::YamlNode(const YamlTree *tree, uint32_t index) : tree_(tree), index_(index) {
  if (index_ == NONE) tree_ = nullptr;
}

uint8_t YamlNode::Kind() const {
  return tree_ == nullptr ? static_cast<uint8_t>(NULL_NODE) : tree_->nodes_[index_].kind;
}

std::string YamlNode::Scalar() const {
  if (!IsScalar()) return {};
  const YamlTree::Data &d = tree_->nodes_[index_];
  return tree_->texts_.substr(d.text, d.length);
}

size_t YamlNode::size() const {
  const uint8_t kind = Kind();
  if (kind == SEQUENCE) return tree_->nodes_[index_].count;
  if (kind == MAP) return tree_->nodes_[index_].count / 2;
  return 0;
}

int YamlNode::Line() const {
  return tree_ == nullptr ? 0 : static_cast<int>(tree_->nodes_[index_].line);
}

int YamlNode::Column() const {
  return tree_ == nullptr ? 0 : static_cast<int>(tree_->nodes_[index_].column);
}

bool YamlNode::IsFlow() const { return tree_ != nullptr && tree_->nodes_[index_].flow; }

YamlNode::Iterator YamlNode::begin() const {
  const uint8_t kind = Kind();
  if (kind != SEQUENCE && kind != MAP) return end();
  return Iterator(tree_, tree_->nodes_[index_].first, kind == MAP);
}

YamlNode::Iterator YamlNode::end() const { return Iterator(tree_, NONE, false); }

YamlNode::Iterator::Iterator(const YamlTree *tree, uint32_t at, bool pairs)
    : tree_(tree), at_(at), pairs_(pairs) {
  Load();
}

void YamlNode::Iterator::Load() {
  entry_ = Entry{};
  if (at_ == NONE) return;
  const YamlNode item(tree_, tree_->Resolve(at_));
  if (!pairs_) {
    static_cast<YamlNode &>(entry_) = item;
    return;
  }
  entry_.first = item;
  const uint32_t value = tree_->nodes_[at_].next;
  if (value != NONE) entry_.second = YamlNode(tree_, tree_->Resolve(value));
}

YamlNode::Iterator &YamlNode::Iterator::operator++() {
  if (at_ == NONE) return *this;
  at_ = tree_->nodes_[at_].next;
  if (pairs_ && at_ != NONE) at_ = tree_->nodes_[at_].next;  // over the value to the next key
  Load();
  return *this;
}

}  // namespace vovsim
