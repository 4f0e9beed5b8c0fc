#pragma once

#include "core/seams/SettingKeys.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The app's user settings, as one typed layer. Every read goes to the store
// anew, so a change made elsewhere is seen at the next read. Reads never
// fail: an absent key, or one that holds another type, yields nothing and
// the caller applies its documented default.
class Settings {
public:
    virtual ~Settings() = default;

    // Raw access; an absent key is an invalid QVariant.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;
    // Pushes pending writes to disk (before a relaunch, say).
    virtual void sync() { }

    bool contains(const QString& key) const { return value(key).isValid(); }

    // A Boolean. The words "true"/"false" (as a text-based store may hand
    // them back) count as Booleans too; anything else is absent.
    std::optional<bool> boolValue(const QString& key) const;
    // A whole number; a fractional or textual value is absent.
    std::optional<qint64> intValue(const QString& key) const;
    // Any number.
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    // A list of texts; absent when the key holds something else.
    std::optional<QStringList> stringListValue(const QString& key) const;

    // A known setting, or its default when absent or of another type.
    bool get(const SettingKey<bool>& key) const;
    int get(const SettingKey<int>& key) const;
    double get(const SettingKey<double>& key) const;
    QString get(const SettingKey<QString>& key) const;
    QStringList get(const SettingKey<QStringList>& key) const;

    template <typename T> void set(const SettingKey<T>& key, const T& value) { setValue(key.name, value); }
    // Removes the stored value: reads give the default again.
    template <typename T> void reset(const SettingKey<T>& key) { remove(key.name); }
};

// Settings kept in a typed JSON document through QSettings, so that numbers,
// Booleans, texts and lists come back as what was written.
class FileSettings final : public Settings {
public:
    explicit FileSettings(const QString& path);
    ~FileSettings() override;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;
    void sync() override;

    QString path() const;
    static QString defaultPath();
    // A file at the path that did not read as settings (damaged, not one
    // JSON object, or far too large) is moved aside, to the path followed by
    // ".unreadable-<date>", and the settings start afresh; this is where it
    // went, until the user is told (this start or an earlier one may have
    // moved it; removing SettingKeys::unreadableSettingsKeptAt forgets it).
    std::optional<QString> setAsidePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// In-memory settings for tests.
class MemorySettings final : public Settings {
public:
    QVariant value(const QString& key) const override { return values_.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }
    QStringList keys() const override { return values_.keys(); }

private:
    QVariantMap values_;
};
