-- Run once when the database files are made: root@localhost and the system account that owns
-- the system views (mariadb.sys) stay, and the demo database holds the guest book.
DELETE FROM mysql.global_priv WHERE NOT (User IN ('root', 'mariadb.sys') AND Host = 'localhost');
DELETE FROM mysql.roles_mapping;
FLUSH PRIVILEGES;
CREATE DATABASE IF NOT EXISTS vantrel CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE TABLE IF NOT EXISTS vantrel.guestbook (
    id INT AUTO_INCREMENT PRIMARY KEY,
    name VARCHAR(100) NOT NULL,
    message TEXT NOT NULL,
    created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP
) ENGINE = InnoDB;
