// YamlTree.h - a scenario file's YAML as a small read-only tree.
//
// The YAML library's own node tree costs some hundred bytes a node, so that a scenario of
// short one-line steps cost over a hundred times its size in memory only to be read. The
// scenario reader takes the library's parser events instead and keeps each node in 32
// bytes: its kind, its place in the file, its first child and next sibling, and its text
// in one shared buffer. The tree answers the questions the reader asks (what a node is,
// its text, its line, its items and pairs in the file's order) and nothing else.
//
// An alias is the node its anchor names, as in the library's own tree; a key given twice
// stays twice, so that the reader can refuse it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vovsim {

class YamlTree;

class YamlNode {
 public:
  // A null node: a missing argument, or a mapping's key without a value.
  YamlNode() = default;

  bool IsNull() const { return Kind() == NULL_NODE; }
  bool IsScalar() const { return Kind() == SCALAR; }
  bool IsSequence() const { return Kind() == SEQUENCE; }
  bool IsMap() const { return Kind() == MAP; }
  // A scalar's text; "" for any other node.
  std::string Scalar() const;
  // Items of a sequence, pairs of a mapping; 0 for any other node.
  size_t size() const;
  // The 1-based line and column where the node starts; 0 for a node not in the file.
  int Line() const;
  int Column() const;
  // True for a sequence or a mapping written in flow style: [a, b], {k: v}.
  bool IsFlow() const;

  // One item of a sequence (the entry is that node) or one pair of a mapping (`first`
  // and `second`), as the library's iterators give them.
  struct Entry;
  class Iterator;
  Iterator begin() const;
  Iterator end() const;

 private:
  friend class YamlTree;
  friend class Builder;
  enum : uint8_t { NULL_NODE, SCALAR, SEQUENCE, MAP, ALIAS };
  static constexpr uint32_t NONE = UINT32_MAX;
  YamlNode(const YamlTree *tree, uint32_t index);
  uint8_t Kind() const;

  const YamlTree *tree_ = nullptr;
  uint32_t index_ = NONE;  // already resolved: never an alias
};

struct YamlNode::Entry : YamlNode {
  YamlNode first, second;
};

class YamlNode::Iterator {
 public:
  const Entry &operator*() const { return entry_; }
  const Entry *operator->() const { return &entry_; }
  Iterator &operator++();
  bool operator==(const Iterator &o) const { return at_ == o.at_; }
  bool operator!=(const Iterator &o) const { return at_ != o.at_; }

 private:
  friend class YamlNode;
  Iterator(const YamlTree *tree, uint32_t at, bool pairs);
  void Load();
  const YamlTree *tree_ = nullptr;
  uint32_t at_ = NONE;  // the item, or the pair's key, as written (perhaps an alias)
  bool pairs_ = false;
  Entry entry_;
};

// The first document of a YAML text. Throws the library's exception (with its mark) for
// text that is not YAML, like the library's own loader.
class YamlTree {
 public:
  explicit YamlTree(std::string_view text);
  YamlTree(const YamlTree &) = delete;
  YamlTree &operator=(const YamlTree &) = delete;

  // The document's root; a null node for an empty document.
  YamlNode Root() const;

 private:
  friend class YamlNode;
  friend class YamlNode::Iterator;
  friend class Builder;
  struct Data {
    uint8_t kind = YamlNode::NULL_NODE;
    bool flow = false;
    uint32_t line = 0, column = 0;    // 1-based; 0 where the parser gave no place
    uint32_t first = YamlNode::NONE;  // first child, or the target of an alias
    uint32_t next = YamlNode::NONE;   // next sibling in the parent
    uint32_t count = 0;               // children (a mapping's keys and values both)
    uint32_t text = 0, length = 0;    // a scalar's text in texts_
  };
  static_assert(sizeof(Data) == 32);
  uint32_t Resolve(uint32_t index) const;

  std::vector<Data> nodes_;
  std::string texts_;
  uint32_t root_ = YamlNode::NONE;
};

}  // namespace vovsim
